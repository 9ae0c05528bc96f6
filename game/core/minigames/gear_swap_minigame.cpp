/*
 * Gears sit on motors, and the player swaps pairs of one type until each motor carries a gear of
 * the expected name, with the mechanism running. The first activation after a configuration builds
 * the gears and ties them to the motors; later ones only find the nodes again. mElements and
 * mMotors refer to each other by index, so a swap has to change both sides. Clicks choose gears or
 * switch the mechanism, while update glides the chosen pair, turns the gears and looks for the
 * solution.
 */
#include "minigames/gear_swap_minigame.h"

#include <algorithm>
#include <cmath>

#include "data_readers/xml_data_reader.h"
#include "foundation/log_system.h"
#include "game.h"
#include "game_state/base_area_trigger.h"
#include "game_state/view_factory.h"
#include "scene/scene_node.h"

namespace HOG {

// The view factory builds extensions in slots of a fixed size.
static_assert(sizeof(SwapTypeMinigameViewExtension) <= ViewFactory::kExtensionSlotSize, "the class outgrew its slot");

namespace {

// Put into target once a glide has ended. Nothing compares against it: moving alone tells whether
// target counts.
const QN::Vector2<float> kNoTarget(-100.0f, -100.0f);
// The depth of two gliding gears when no gear lies anywhere.
constexpr float kNoDepth = 2048.0f;

}  // namespace

SwapTypeMinigameViewExtension::SwapTypeMinigameViewExtension()
    : MinigameViewExtension("SwapTypeMinigameViewExtension") {}

void SwapTypeMinigameViewExtension::readConfig(QN::XmlDataReader& reader) {
    std::string text;
    mMoveTime = 1.0f;
    reader.getKept("moveTime", &mMoveTime);
    mBreakFrame = 10;
    reader.getKept("breakFrame", &mBreakFrame);
    if (!reader.getString("startButton", &text)) text.clear();
    copyFixedText(mStartButtonName, sizeof(mStartButtonName), text.c_str());
    mStartButtonPressedFrame = 10;
    reader.getKept("startButtonPressedFrame", &mStartButtonPressedFrame);
    mSelectedFrame = 20;
    reader.getKept("selectedFrame", &mSelectedFrame);
    if (!reader.getString("gearsSound", &text)) text.clear();
    copyFixedText(mGearsSoundName, sizeof(mGearsSoundName), text.c_str());

    mTypes.clear();
    if (reader.openTable("types")) {
        // Each entry is one type, a list of node names; the gears are the children of those nodes.
        for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
            std::vector<std::string> names;
            for (QN::XmlDataReader::Iterator v = (*it).begin(); v != (*it).end(); ++v) {
                if (!(*v).getString("v", &text, false)) text.clear();
                names.push_back(text);
            }
            mTypes.push_back(names);
        }
        reader.closeTable();
    }
    // A new configuration binds its gears and motors anew at the next activation.
    mBound = 0;
    mElements.clear();
    // Both selections are indices into mElements, which has just been cleared.
    mFirst = mSecond = -1;
    mMotors.clear();
    if (reader.openTable("motors")) {
        for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
            Motor motor;
            bool forward = false;
            motor.forward = (*it).getBool("forward", &forward) && forward ? 1 : 0;
            if (!(*it).getInt("gearid", &motor.gearId)) motor.gearId = 0;
            if (!(*it).getFloat("angle", &motor.angle)) motor.angle = 0.0f;
            if (!(*it).getFloat("w", &motor.w)) motor.w = 0.0f;
            mMotors.push_back(motor);
        }
        reader.closeTable();
    }
}

SG::ISceneNode* SwapTypeMinigameViewExtension::turnedPart(SG::ISceneNode* node) {
    if (node == nullptr) return nullptr;
    return node->getChildCount() > 0 ? node->getChild(0) : node;
}

QN::Rect SwapTypeMinigameViewExtension::rectOf(SG::ISceneNode* node) {
    const QN::Vector2<float> corner = node->getWorldPosition();
    const QN::Vector2<float> size = turnedPart(node)->getSize();
    QN::Rect rect;
    rect.set(corner.x, corner.y, corner.x + size.x, corner.y + size.y);
    return rect;
}

// The message takes two strings, the scene's file name first and the wanted name second. An empty
// name returns null without a log line, since there is nothing to look for.
SG::ISceneNode* SwapTypeMinigameViewExtension::lookup(const char* name, const char* missing) {
    SG::ISceneNode* root = getSceneRoot();
    if (root == nullptr || name == nullptr || name[0] == '\0') return nullptr;
    SG::ISceneNode* node = SG::findNode(name, root);
    if (node == nullptr) QN::log(missing, root->getFileName().c_str(), name);
    return node;
}

void SwapTypeMinigameViewExtension::onActivate() {
    if (getSceneRoot() == nullptr) return;
    static const char* const kMissingFile = "MINIGAME %s. Can't open file %s";
    mFinishNode = lookup(mFinishName, kMissingFile);
    mClickSoundNode = lookup(mClickSoundName, kMissingFile);
    restFinishAndClickNodes();
    mGearsSound = lookup(mGearsSoundName, kMissingFile);
    if (mGearsSound != nullptr) mGearsSound->stop(true);
    mStartButton = lookup(mStartButtonName, kMissingFile);
    if (mStartButton != nullptr) {
        mStartRect = hitRect(mStartButton);
        mStartButton->stop(true);
        // The node is enabled just while the mechanism runs. Clicks are tested against mStartRect
        // alone, so the click that starts a standing mechanism works although the node is
        // disabled.
        mStartButton->setEnabled(mRunning != 0);
    }
    // Reading the gears' places from the scene again would undo the player's swaps, so after the
    // first time the stored state is put onto the new nodes instead.
    if (mBound == 0) {
        readElements();
        bindMotors();
        mBound = 1;
    } else {
        restoreElements();
    }
}

// The order of the loops, type, then name, then child, numbers the gears, and the motors rely on
// these numbers through gearid and their own place in the list. If type 0 names a node with 2
// children and then one with 1, the gears are 0, 1 and 2. A node that is not found adds no gears,
// and later numbers move down.
void SwapTypeMinigameViewExtension::readElements() {
    mElements.clear();
    for (size_t type = 0; type < mTypes.size(); ++type) {
        for (size_t name = 0; name < mTypes[type].size(); ++name) {
            SG::ISceneNode* parent = lookup(mTypes[type][name].c_str(), "MINIGAME %s. Can't open node %s");
            if (parent == nullptr) continue;
            for (unsigned child = 0; child < parent->getChildCount(); ++child) {
                Element element;
                element.node = parent->getChild(child);
                element.type = static_cast<int32_t>(type);
                element.nameIndex = static_cast<int32_t>(name);
                element.childIndex = static_cast<int32_t>(child);
                element.node->stop(true);
                element.node->setFrame(mBreakFrame);
                // This update of no time comes before the rectangle and start are read, so that
                // both belong to the break frame.
                element.node->update(0.0f);
                element.rect = rectOf(element.node);
                element.start = turnedPart(element.node)->getWorldPosition();
                mElements.push_back(element);
            }
        }
    }
}

// Until the erase below, indices count the full list of gears. Take gears 0, 1, 2 with motor 0
// carrying gear 2 and motor 1 carrying gear 0: gear 1 is dropped, gear 2 moves to index 1, and the
// last loop corrects motor 0's element from 2 to 1. After that each gear has one motor and each
// motor one gear.
void SwapTypeMinigameViewExtension::bindMotors() {
    const int32_t count = static_cast<int32_t>(mElements.size());
    std::vector<Motor> bound;
    for (size_t k = 0; k < mMotors.size(); ++k) {
        Motor motor = mMotors[k];
        // A motor wants the kind of gear that is read at its own place in the list, and
        // carries one gear that no other motor carries.
        if (static_cast<int32_t>(k) >= count || motor.gearId < 0 || motor.gearId >= count ||
            mElements[static_cast<size_t>(motor.gearId)].motor >= 0) {
            QN::log("MINIGAME motor %i carries gear %i of %i; it is left out", static_cast<int32_t>(k), motor.gearId,
                    count);
            continue;
        }
        motor.element = motor.gearId;
        motor.expectedType = mElements[k].type;
        motor.expectedName = mElements[k].nameIndex;
        Element& carried = mElements[static_cast<size_t>(motor.gearId)];
        // The index this motor is about to get in bound; k would be wrong once a motor has been
        // refused.
        carried.motor = static_cast<int32_t>(bound.size());
        turnedPart(carried.node)->setRotation(motor.angle);
        bound.push_back(motor);
    }
    mMotors = bound;
    // A gear no motor carries could never be turned nor swapped: it stays out of the game.
    for (size_t i = 0; i < mElements.size(); ++i) {
        if (mElements[i].motor >= 0) continue;
        QN::log("MINIGAME gear %i has no motor; it is left out", static_cast<int32_t>(i));
    }
    mElements.erase(
        std::remove_if(mElements.begin(), mElements.end(), [](const Element& element) { return element.motor < 0; }),
        mElements.end());
    for (size_t i = 0; i < mElements.size(); ++i)
        mMotors[static_cast<size_t>(mElements[i].motor)].element = static_cast<int32_t>(i);
}

void SwapTypeMinigameViewExtension::restoreElements() {
    for (Element& element : mElements) {
        SG::ISceneNode* parent =
            lookup(mTypes[static_cast<size_t>(element.type)][static_cast<size_t>(element.nameIndex)].c_str(),
                   "MINIGAME %s. Can't open node %s");
        element.node = parent != nullptr && static_cast<unsigned>(element.childIndex) < parent->getChildCount()
                           ? parent->getChild(static_cast<unsigned>(element.childIndex))
                           : nullptr;
        if (element.node == nullptr) continue;
        element.node->stop(true);
        turnedPart(element.node)->setFrameRecursive(element.selected != 0 ? mSelectedFrame : 0);
        // start is the last resting place. A gear caught in mid-glide goes back to it and, as
        // moving and target are kept, glides the whole way again.
        element.node->setWorldPositionX(element.start.x);
        element.node->setWorldPositionY(element.start.y);
        turnedPart(element.node)->setRotation(motorAngle(element));
    }
}

// The angle belongs to the motor, not to the gear, so a swapped gear takes on the turn of the
// motor it comes to. The motor index is valid because bindMotors removes the gears without one.
float SwapTypeMinigameViewExtension::motorAngle(const Element& element) const {
    return mMotors[static_cast<size_t>(element.motor)].angle;
}

bool SwapTypeMinigameViewExtension::swapUnderWay() const {
    // One gear of a pair may arrive a frame before the other, whose selection must then stay.
    return std::any_of(mElements.begin(), mElements.end(), [](const Element& element) { return element.moving != 0; });
}

void SwapTypeMinigameViewExtension::clearSelection() {
    for (int32_t selection : {mFirst, mSecond}) {
        if (selection < 0) continue;
        Element& element = mElements[static_cast<size_t>(selection)];
        element.selected = 0;
        if (element.node == nullptr) continue;
        SG::ISceneNode* part = turnedPart(element.node);
        part->setFrameRecursive(0);
        // Frame 0 carries the key angle; the motor's turn is the gear's own.
        part->setRotation(motorAngle(element));
    }
    mFirst = mSecond = -1;
}

int32_t SwapTypeMinigameViewExtension::onMouseClick(const InputSnapshot& input) {
    if (input.leftReleased == 0) return 0;
    const QN::Vector2<float> point(static_cast<float>(input.pointerX), static_cast<float>(input.pointerY));
    int32_t nearest = -1;
    // The closest centre within kNearestReach decides first, and only that gear is then tested
    // against its rectangle, so overlapping rectangles still give one gear. At equal distances the
    // earlier gear stays.
    float nearestDistance = kNearestReach;
    for (size_t i = 0; i < mElements.size(); ++i) {
        const Element& element = mElements[i];
        if (element.node == nullptr) continue;
        const QN::Vector2<float> centre = element.node->getWorldPosition() + turnedPart(element.node)->getSize() * 0.5f;
        const float distance = (centre - point).length();
        if (distance < nearestDistance) {
            nearest = static_cast<int32_t>(i);
            nearestDistance = distance;
        }
    }
    int32_t taken = 0;
    const Element* chosen = nearest >= 0 ? &mElements[static_cast<size_t>(nearest)] : nullptr;
    // A gear that is done, selected or running cannot be chosen. A click on it, like one beside
    // the gears, drops the selection, and so a second click on the first gear takes it back.
    if (chosen != nullptr && chosen->rect.contains(point) && chosen->done == 0 && chosen->selected == 0 &&
        chosen->running == 0) {
        taken = 1;
        select(nearest);
    } else if (!swapUnderWay()) {
        clearSelection();
    }
    if (mStartButton != nullptr && mStartRect.contains(point)) {
        taken = 1;
        switchMechanism();
    }
    return taken;
}

void SwapTypeMinigameViewExtension::takeAsSelected(int32_t index) {
    Element& element = mElements[static_cast<size_t>(index)];
    element.selected = 1;
    SG::ISceneNode* part = turnedPart(element.node);
    part->setFrameRecursive(mSelectedFrame);
    part->setRotation(motorAngle(element));
}

// The first gear waits in mFirst, and a second one of the same type starts the swap. A gear of
// another type cancels the first pick and takes its place. index must differ from mFirst, which
// onMouseClick ensures by refusing selected gears.
void SwapTypeMinigameViewExtension::select(int32_t index) {
    if (swapUnderWay()) return;
    playClickSound();
    if (mFirst >= 0 && mSecond < 0) {
        Element& first = mElements[static_cast<size_t>(mFirst)];
        Element& second = mElements[static_cast<size_t>(index)];
        if (second.type == first.type) {
            mSecond = index;
            takeAsSelected(index);
            float depth = kNoDepth;
            bool any = false;
            for (const Element& element : mElements) {
                if (element.node == nullptr) continue;
                depth = any ? std::min(depth, element.node->getPosZ()) : element.node->getPosZ();
                any = true;
            }
            // Both gears go one below the lowest depth, to glide above the others: depths 10, 7
            // and 12 give 6. They keep it after landing, so the next swap gives 5.
            first.node->setPosZ(depth - 1.0f);
            second.node->setPosZ(depth - 1.0f);
            first.target = second.start;
            second.target = first.start;
            first.moving = second.moving = 1;
            // The motors change hands when the glide starts, not when it ends, which is why
            // isSolved also asks whether a gear is still moving.
            std::swap(first.motor, second.motor);
            mMotors[static_cast<size_t>(first.motor)].element = mFirst;
            mMotors[static_cast<size_t>(second.motor)].element = mSecond;
            return;
        }
        clearSelection();
    }
    if (mFirst < 0) {
        mFirst = index;
        takeAsSelected(index);
    }
}

void SwapTypeMinigameViewExtension::switchMechanism() {
    // Once the finish has begun, the solved mechanism can no longer be stopped.
    if (mFinishStarted != 0) return;
    mRunTimer = 0.0f;
    mRunning = mRunning != 0 ? 0 : 1;
    if (mStartButton != nullptr) mStartButton->setEnabled(mRunning != 0);
    // The flags are flipped, not set, so they must agree with mRunning beforehand.
    for (Element& element : mElements) element.running = element.running != 0 ? 0 : 1;
    restartNode(mGearsSound);
}

void SwapTypeMinigameViewExtension::moveSelection(int32_t& selection, float dt) {
    if (selection < 0) return;
    Element& element = mElements[static_cast<size_t>(selection)];
    if (element.moving == 0 || element.node == nullptr) return;
    const QN::Vector2<float> way = element.target - element.start;
    const float length = way.length();
    const QN::Vector2<float> at = element.node->getWorldPosition();
    // A move of no time, or of no way, arrives at once.
    const bool instant = !(mMoveTime > 0.0f) || !(length > 0.0f);
    const float step = instant ? 0.0f : length / mMoveTime * dt;
    // The speed is constant, as start stays put until arrival: a way of 300 in 1 second at a dt of
    // 0.1 gives steps of 30. Once both axes are within one step the gear is set exactly on target,
    // so it does not overshoot.
    if (instant || (std::fabs(at.x - element.target.x) <= step && std::fabs(at.y - element.target.y) <= step)) {
        element.node->setWorldPosition(element.target);
        // The new resting place, from which restoreElements and the next swap work.
        element.start = element.target;
        element.target = kNoTarget;
        element.moving = 0;
        if (element.selected != 0) {
            element.selected = 0;
            turnedPart(element.node)->setFrameRecursive(0);
        }
        turnedPart(element.node)->setRotation(motorAngle(element));
        selection = -1;
        return;
    }
    element.node->setWorldPosition(at + way * (step / length));
}

void SwapTypeMinigameViewExtension::turn(Element& element, float dt) {
    if (element.running == 0) {
        // A standing gear holds the run clock back, so that the next run gets its full time.
        mRunTimer = 0.0f;
        return;
    }
    if (element.node == nullptr) return;
    Motor& motor = mMotors[static_cast<size_t>(element.motor)];
    SG::ISceneNode* part = turnedPart(element.node);
    const float turnBy = dt * motor.w;
    part->setRotation(part->getRotation() + (motor.forward != 0 ? -turnBy : turnBy));
    // Kept for the next activation and for a gear swapped in later. With w 2 and dt 0.5 a forward
    // motor goes from 10 to 9, another from 10 to 11.
    motor.angle = part->getRotation();
}

void SwapTypeMinigameViewExtension::turnGears(float dt) {
    // After the finish has begun the gears turn without the clock, so the run no longer ends by
    // itself.
    if (mFinishStarted != 0) {
        for (Element& element : mElements) turn(element, dt);
        return;
    }
    if (mRunTimer <= kRunSeconds) {
        for (Element& element : mElements) turn(element, dt);
        mRunTimer += dt;
        return;
    }
    mRunTimer = 0.0f;
    // Only a run stops here; a standing mechanism is never started by the clock.
    if (mRunning != 0) switchMechanism();
    // Has to follow switchMechanism, which has just restarted this sound.
    if (mGearsSound != nullptr) mGearsSound->stop(true);
}

// A standing mechanism is never solved, so the right order counts only once the player starts it.
// Names are compared by index, which makes gears under the same node interchangeable.
bool SwapTypeMinigameViewExtension::isSolved() const {
    if (mRunning == 0) return false;
    return std::all_of(mMotors.begin(), mMotors.end(), [this](const Motor& motor) {
        const Element& element = mElements[static_cast<size_t>(motor.element)];
        return element.nameIndex == motor.expectedName && element.moving == 0;
    });
}

void SwapTypeMinigameViewExtension::update(float dt) {
    for (Element& element : mElements) {
        if (element.node != nullptr) element.rect = rectOf(element.node);
    }
    moveSelection(mFirst, dt);
    moveSelection(mSecond, dt);
    turnGears(dt);
    if (!isFinishing(isSolved())) return;
    playOrHoldFinishNode();
    mFinishStarted = 1;
    // onMouseClick refuses gears that are done, so the solved order can no longer be changed.
    for (Element& element : mElements) element.done = 1;
    advanceFinishTimer(dt);
}

}  // namespace HOG
