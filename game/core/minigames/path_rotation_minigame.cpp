/*
 * Runs a puzzle in which a click on a control shifts the occupants of its path by one position,
 * and the nodes glide after them. A position keeps fixed coordinates and the index of its
 * occupant, so a turn rewrites the arrangement at once and only the picture lags behind. The first
 * activation reads the scene and binds the paths; later ones put the nodes back into the
 * arrangement reached. An update moves the nodes, tests the required paths by where the nodes
 * stand, and runs the finish once they pass.
 */
#include "minigames/path_rotation_minigame.h"

#include <cmath>

#include "data_readers/xml_data_reader.h"
#include "game.h"
#include "game_state/base_area_trigger.h"
#include "game_state/trigger_world.h"
#include "game_state/view_factory.h"
#include "scene/scene_node.h"

namespace HOG {

static_assert(sizeof(RotationMiniGameViewExtension) <= ViewFactory::kExtensionSlotSize, "the class outgrew its slot");

namespace {

constexpr char kCantOpenNode[] = "Can't open node";
// Stands in a target when no glide is under way; the moving flag of the position, not this value,
// tells whether one is.
const QN::Vector2<float> kNowhere(-100.0f, -100.0f);

}  // namespace

RotationMiniGameViewExtension::RotationMiniGameViewExtension()
    : MinigameViewExtension("RotationMiniGameViewExtension") {}

void RotationMiniGameViewExtension::readConfig(QN::XmlDataReader& reader) {
    std::string text;
    // The click sound's name is a little longer here than the common one.
    if (!reader.getString("clickSound", &text)) text.clear();
    copyFixedText(mOwnClickSoundName, sizeof(mOwnClickSoundName), text.c_str());
    if (!reader.getString("controls", &text)) text.clear();
    copyFixedText(mControlsName, sizeof(mControlsName), text.c_str());
    if (!reader.getString("elements", &text)) text.clear();
    copyFixedText(mElementsName, sizeof(mElementsName), text.c_str());
    reader.getKept("pressedFrame", &mPressedFrame);
    reader.getKept("moveCoef", &mMoveCoef);
    reader.getKept("breakFrame", &mBreakFrame);
    reader.getKept("lastFinalAnimFrame", &mLastFinalAnimFrame);

    std::vector<std::string> keys;
    mKeysMode = 0;
    if (reader.openTable("keys")) {
        // The table's presence alone switches the test in pathPasses, even if its list is empty.
        mKeysMode = 1;
        keys = readTextList(reader);
        reader.closeTable();
    }
    mPaths.clear();
    if (reader.openTable("pathes")) {
        for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
            PathEntry path;
            (*it).getInt(nullptr, &path.value, false);
            path.names = readTextList(*it);
            for (const std::string& name : path.names) {
                bool isKey = false;
                for (const std::string& k : keys) isKey = isKey || k == name;
                path.keyMarks.push_back(isKey ? 1 : 0);
            }
            mPaths.push_back(path);
        }
        reader.closeTable();
    }
    mButtonAnimationNames.clear();
    if (reader.openTable("buttonAnimation")) {
        mButtonAnimationNames = readTextList(reader);
        reader.closeTable();
    }
}

// The lists are built once, as they afterwards hold the player's progress; later entries only look
// the nodes up again. bindPaths must come after the reading, because it turns names into indices
// of the positions made there.
void RotationMiniGameViewExtension::onActivate() {
    SG::ISceneNode* root = getSceneRoot();
    if (root == nullptr) return;
    mFinishNode = mFinishName[0] != '\0' ? findNodeOrComplain(mFinishName, "Can't open file") : nullptr;
    mClickSoundNode =
        mOwnClickSoundName[0] != '\0' ? findNodeOrComplain(mOwnClickSoundName, "Can't open file") : nullptr;
    restFinishAndClickNodes();
    SG::ISceneNode* controls = findNodeOrComplain(mControlsName, kCantOpenNode);
    if (mControlsRead == 0) {
        readControlsAndElements(controls, findNodeOrComplain(mElementsName, kCantOpenNode));
        bindPaths();
        mControlsRead = 1;
        return;
    }
    rebindScene(controls);
}

void RotationMiniGameViewExtension::lookUpButtonAnimations() {
    // Entries past the controls have no control to play for.
    for (size_t i = 0; i < mControls.size(); ++i) {
        Control& control = mControls[i];
        control.buttonAnimation = i < mButtonAnimationNames.size()
                                      ? findNodeOrComplain(mButtonAnimationNames[i].c_str(), kCantOpenNode)
                                      : nullptr;
        if (control.buttonAnimation != nullptr) control.buttonAnimation->stop(true);
        if (control.node != nullptr) control.node->stop(true);
    }
}

void RotationMiniGameViewExtension::readControlsAndElements(SG::ISceneNode* controls, SG::ISceneNode* elements) {
    mControls.clear();
    if (controls != nullptr) {
        for (unsigned i = 0; i < controls->getChildCount(); ++i) {
            Control control;
            control.node = controls->getChild(i);
            control.hitRect = hitRect(control.node);
            mControls.push_back(control);
        }
    }
    lookUpButtonAnimations();
    mElements.clear();
    mPositions.clear();
    if (elements == nullptr) return;
    elements->stop(true);
    for (unsigned i = 0; i < elements->getChildCount(); ++i) {
        SG::ISceneNode* child = elements->getChild(i);
        // The frame is set before the position is read, so the coordinates below are those of the
        // break frame, while key frame 0 gives the solved place.
        child->setFrame(mBreakFrame);
        Element element;
        element.node = child;
        // A child without key frames has no solved place but where it stands.
        element.correct = child->getPosition();
        if (child->getKeyFrameCount() > 0) {
            element.correct = QN::Vector2<float>(child->getParameterValue<float>("posX", 0),
                                                 child->getParameterValue<float>("posY", 0));
        }
        Position position;
        position.coordinates = child->getPosition();
        position.occupant = static_cast<int32_t>(mElements.size());
        position.occupantName = child->getName();
        mElements.push_back(element);
        mPositions.push_back(position);
    }
}

// Finds for each name the position its element stands on. This gives the intended path only while
// the elements are still on their starting places, so it runs once, before the first turn. Path i
// goes to control i, and a name without a node or position is skipped, which shortens the path.
void RotationMiniGameViewExtension::bindPaths() {
    if (mPathsBound != 0) return;
    // Paths past the controls belong to no control.
    for (size_t i = 0; i < mPaths.size() && i < mControls.size(); ++i) {
        const PathEntry& entry = mPaths[i];
        Control& control = mControls[i];
        for (size_t j = 0; j < entry.names.size(); ++j) {
            SG::ISceneNode* node = findNodeOrComplain(entry.names[j].c_str(), kCantOpenNode);
            if (node == nullptr) continue;
            for (size_t p = 0; p < mPositions.size(); ++p) {
                if (mPositions[p].occupantName != node->getName()) continue;
                control.path.push_back(static_cast<int32_t>(p));
                mElements[static_cast<size_t>(mPositions[p].occupant)].key = static_cast<uint8_t>(entry.keyMarks[j]);
                break;
            }
        }
        // Only the value 1 makes the path part of the solution; with another value the control
        // still turns it, but isSolved passes it over.
        control.required = entry.value == 1 ? 1 : 0;
    }
    mPathsBound = 1;
}

// Puts the reached arrangement onto the nodes of the scene. A glide that was cut short counts as
// completed, since turn had already stored the new occupant and the position's coordinates are
// where it was heading.
void RotationMiniGameViewExtension::rebindScene(SG::ISceneNode* controls) {
    for (size_t i = 0; i < mControls.size(); ++i) {
        mControls[i].node =
            controls != nullptr && i < controls->getChildCount() ? controls->getChild(static_cast<unsigned>(i)) : nullptr;
    }
    lookUpButtonAnimations();
    if (SG::ISceneNode* elements = findNodeOrComplain(mElementsName, kCantOpenNode)) elements->stop(true);
    for (Position& position : mPositions) {
        Element& element = mElements[static_cast<size_t>(position.occupant)];
        element.node = findNodeOrComplain(position.occupantName.c_str(), kCantOpenNode);
        if (element.node != nullptr) element.node->setPosition(position.coordinates);
        element.target = kNowhere;
        position.moving = 0;
    }
}

// Acts on release and takes the first control under the pointer, so overlapping ones don't turn
// together. A click during a glide is accepted: turn sends the elements on from where they are.
int32_t RotationMiniGameViewExtension::onMouseClick(const InputSnapshot& input) {
    if (input.leftReleased == 0 || mFinishStarted != 0) return 0;
    const QN::Vector2<float> point(static_cast<float>(input.pointerX), static_cast<float>(input.pointerY));
    for (size_t i = 0; i < mControls.size(); ++i) {
        Control& control = mControls[i];
        if (!control.hitRect.contains(point)) continue;
        if (control.node != nullptr) control.node->setFrame(mPressedFrame);
        if (control.buttonAnimation != nullptr) control.buttonAnimation->play(true);
        mCurrentControl = static_cast<int32_t>(i);
        if (mClickSoundNode != nullptr) {
            mClickSoundNode->stop(true);
            mClickSoundNode->setTime(0.0f, true);
            mClickSoundNode->play(true);
        }
        turn(control);
        return 1;
    }
    return 0;
}

void RotationMiniGameViewExtension::turn(Control& control) {
    const size_t count = control.path.size();
    if (count == 0) return;
    // The occupant of each position moves one on, the last one round to the first.
    std::vector<int32_t> before;
    // The copy is needed because the loop below overwrites occupants it has yet to read.
    for (int32_t p : control.path) before.push_back(mPositions[static_cast<size_t>(p)].occupant);
    for (size_t k = 0; k < count; ++k) {
        Position& position = mPositions[static_cast<size_t>(control.path[k])];
        // Adding count before taking 1 keeps the unsigned index from wrapping at k = 0. With
        // occupants 4, 7, 2 the indices are 2, 0, 1, so the path then holds 2, 4, 7.
        const int32_t arriving = before[(k + count - 1) % count];
        Element& element = mElements[static_cast<size_t>(arriving)];
        position.occupant = arriving;
        position.moving = 1;
        element.target = position.coordinates;
        if (element.node == nullptr) continue;
        element.start = element.node->getPosition();
        position.occupantName = element.node->getName();
    }
}

void RotationMiniGameViewExtension::move(float dt) {
    for (Position& position : mPositions) {
        Element& element = mElements[static_cast<size_t>(position.occupant)];
        if (element.node == nullptr) {
            position.moving = 0;
            continue;
        }
        if (position.moving == 0) {
            // At rest on its place, whatever the scene's animation would make of it.
            if (mFinishStarted == 0) element.node->setPosition(position.coordinates);
            continue;
        }
        const QN::Vector2<float> now = element.node->getPosition();
        const QN::Vector2<float> toTarget = element.target - now;
        // A move of no time, or one already there (a zero-length move), arrives at once.
        const float step = mMoveCoef > 0.0f ? (element.target - element.start).length() / mMoveCoef * dt : 0.0f;
        const bool arrives = !(mMoveCoef > 0.0f) || toTarget.length() <= step ||
                             (std::fabs(toTarget.x) < step && std::fabs(toTarget.y) < step);
        if (!arrives) {
            QN::Vector2<float> direction = toTarget;
            direction.normalize();
            element.node->setPosition(now + direction * step);
            continue;
        }
        // The node is set to the target itself, not left near it, because without keys pathPasses
        // compares coordinates with ==.
        element.node->setPosition(element.target);
        element.target = kNowhere;
        position.moving = 0;
        if (mCurrentControl >= 0 && static_cast<size_t>(mCurrentControl) < mControls.size()) {
            Control& control = mControls[static_cast<size_t>(mCurrentControl)];
            if (control.node != nullptr) control.node->setFrame(0);
            if (control.buttonAnimation != nullptr) control.buttonAnimation->stop(true);
        }
    }
}

// Judges one path by where its nodes are at this moment, so an element in mid-glide is measured on
// its way. With keys only the marked elements matter, and a path holding none of them passes.
bool RotationMiniGameViewExtension::pathPasses(const Control& control) {
    // Each test starts afresh: a byte left from an earlier pass would let a path that was
    // turned away since count as solved.
    for (int32_t p : control.path) mPositions[static_cast<size_t>(p)].matched = 0;
    bool passes = true;
    if (mKeysMode != 0) {
        for (int32_t p : control.path) {
            Position& position = mPositions[static_cast<size_t>(p)];
            const Element& element = mElements[static_cast<size_t>(position.occupant)];
            if (element.key == 0) continue;
            if (element.node != nullptr) {
                const QN::Vector2<float> at = element.node->getPosition();
                // A key element counts when it is within 5 of its own solved place on both axes:
                // off by 4 and 5 passes, off by 0 and 6 does not.
                if (std::fabs(at.x - element.correct.x) <= 5.0f && std::fabs(at.y - element.correct.y) <= 5.0f)
                    position.matched = 1;
            }
            passes = passes && position.matched != 0;
        }
    } else {
        // This compares sets of places, not each element with its own: if A stands on B's solved
        // place and B on A's, both marks are set. What matters is which elements the path holds,
        // not their order along it.
        for (int32_t p : control.path) {
            const Element& element = mElements[static_cast<size_t>(mPositions[static_cast<size_t>(p)].occupant)];
            if (element.node == nullptr) continue;
            const QN::Vector2<float> at = element.node->getPosition();
            for (int32_t q : control.path) {
                Position& other = mPositions[static_cast<size_t>(q)];
                const QN::Vector2<float>& correct = mElements[static_cast<size_t>(other.occupant)].correct;
                if (at.x == correct.x && at.y == correct.y) {
                    other.matched = 1;
                    break;
                }
            }
        }
        for (int32_t p : control.path) passes = passes && mPositions[static_cast<size_t>(p)].matched != 0;
    }
    if (!passes) {
        for (int32_t p : control.path) mPositions[static_cast<size_t>(p)].matched = 0;
    }
    return passes;
}

// Without a required control the answer is true. The loop goes on after a failure, so each
// required path is tested on every call.
bool RotationMiniGameViewExtension::isSolved() {
    bool solved = true;
    for (const Control& control : mControls) {
        if (control.required != 0 && !pathPasses(control)) solved = false;
    }
    return solved;
}

void RotationMiniGameViewExtension::update(float dt) {
    move(dt);
    if (!isFinishing(isSolved())) return;
    if (playOrHoldFinishNode()) {
        if (TriggerWorld* world = TriggerWorld::get()) world->raiseLockTimer(mFinishTime);
    }
    // A last frame of 0 means no final clip. The block is reached on each update of the finish,
    // and the isPlaying test is what keeps a running clip from being rewound every time.
    if (mLastFinalAnimFrame != 0) {
        for (const Position& position : mPositions) {
            SG::ISceneNode* node = mElements[static_cast<size_t>(position.occupant)].node;
            if (node == nullptr || node->isPlaying()) continue;
            node->setTime(0.0f, true);
            node->playRange(0, mLastFinalAnimFrame, false, true);
        }
    }
    // From here on onMouseClick refuses clicks and move stops pinning resting elements to their
    // positions.
    mFinishStarted = 1;
    advanceFinishTimer(dt);
}

}  // namespace HOG
