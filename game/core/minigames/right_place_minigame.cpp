/*
 * Lets the player drag elements into zones that accept them only while two controls stand at set
 * quarter turns. Mouse input changes the state at once: a press advances a control's angle id or
 * picks up an element, and a release either settles the element in its zone or starts its flight
 * home. Updates then bring angles, flights, nodes and hit rectangles into line with that state,
 * and run the finish when every zone is filled. Nodes are looked up again by name on later
 * activations, so the progress outlives them.
 */
#include "minigames/right_place_minigame.h"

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
static_assert(sizeof(RightPlaceMinigameViewExtension) <= ViewFactory::kExtensionSlotSize, "the class outgrew its slot");

namespace {

constexpr float kQuarterTurn = 90.0f;
constexpr int32_t kLastAngleId = 3;
// The flight home: out to the bow, then home, then the last key.
constexpr float kFlightSeconds[] = {0.2f, 0.2f, 0.0f};
const char* const kPositionKey = "Position";

void readName(QN::XmlDataReader& reader, const char* key, char* field, size_t size) {
    std::string text;
    if (!reader.getString(key, &text)) text.clear();
    copyFixedText(field, size, text.c_str());
}

QN::Rect rectAt(const QN::Vector2<float>& corner, const QN::Vector2<float>& size) {
    QN::Rect rect;
    rect.set(corner.x, corner.y, corner.x + size.x, corner.y + size.y);
    return rect;
}

}  // namespace

RightPlaceMinigameViewExtension::RightPlaceMinigameViewExtension()
    : MinigameViewExtension("RightPlaceMinigameViewExtension") {}

void RightPlaceMinigameViewExtension::readConfig(QN::XmlDataReader& reader) {
    // The default is set again before reading, so a value from an earlier config can't carry over.
    mControlsW = 5.0f;
    reader.getKept("controlsW", &mControlsW);
    readName(reader, "controls", mControlsName, sizeof(mControlsName));
    readName(reader, "elements", mElementsName, sizeof(mElementsName));
    mBlockFrame = 10;
    reader.getKept("blockFrame", &mBlockFrame);
    readName(reader, "putSound", mPutSoundName, sizeof(mPutSoundName));
    mZones.clear();
    if (reader.openTable("activeZones")) {
        for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
            Zone zone;
            if (!(*it).getString("firstControl", &zone.firstControlName)) zone.firstControlName.clear();
            if (!(*it).getString("secondControl", &zone.secondControlName)) zone.secondControlName.clear();
            if (!(*it).getInt("fControlAngleID", &zone.firstAngleId)) zone.firstAngleId = 0;
            if (!(*it).getInt("sControlAngleID", &zone.secondAngleId)) zone.secondAngleId = 0;
            if (!(*it).getString("elementName", &zone.elementName)) zone.elementName.clear();
            (*it).getRect("rect", &zone.rect);
            mZones.push_back(zone);
        }
        reader.closeTable();
    }
}

// Size and depth are taken from the first child when there is one; position and frame go to the
// node itself.
SG::ISceneNode* RightPlaceMinigameViewExtension::face(SG::ISceneNode* node) {
    if (node == nullptr) return nullptr;
    return node->getChildCount() > 0 ? node->getChild(0) : node;
}

SG::ISceneNode* RightPlaceMinigameViewExtension::findParent(SG::ISceneNode* root, const char* name) {
    SG::ISceneNode* node = name[0] != '\0' ? SG::findNode(name, root) : nullptr;
    if (node == nullptr) QN::log("MINIGAME: Can't find node %s in %s", name, root->getName().c_str());
    return node;
}

void RightPlaceMinigameViewExtension::readControls(SG::ISceneNode* root) {
    SG::ISceneNode* parent = findParent(root, mControlsName);
    if (parent == nullptr) return;
    mControls.clear();
    for (unsigned i = 0; i < parent->getChildCount(); ++i) {
        Control control;
        control.node = parent->getChild(i);
        control.node->stop(true);
        control.name = control.node->getName();
        control.rect = hitRect(control.node);
        control.angle = control.node->getWorldRotation();
        // A turn too large for a count of quarters (or none at all) stands at the first one.
        const float quarters = std::trunc(control.angle / kQuarterTurn);
        // An angle of 180 gives id 2, and 100 gives 1. The angle itself stays 100, so the first
        // press, which aims at id 2, turns that control by only 80 degrees.
        control.angleId = std::fabs(quarters) < 1e6f ? static_cast<int32_t>(quarters) : 0;
        mControls.push_back(control);
    }
}

void RightPlaceMinigameViewExtension::readElements(SG::ISceneNode* root) {
    SG::ISceneNode* parent = findParent(root, mElementsName);
    if (parent == nullptr) return;
    mElements.clear();
    // The list gets its final size before the animations take addresses inside it; adding elements
    // later could move them and leave those pointers dangling.
    mElements.resize(parent->getChildCount());
    for (unsigned i = 0; i < parent->getChildCount(); ++i) {
        Element& element = mElements[i];
        element.node = parent->getChild(i);
        element.node->stop(true);
        element.name = element.node->getName();
        element.position = element.home = element.node->getWorldPosition();
        element.restDepth = face(element.node)->getPosZ();
        element.rect = rectAt(element.position, face(element.node)->getSize());
    }
    // The list is complete: each flight binds to its element's position for good.
    for (Element& element : mElements) {
        element.returnAnimation = std::make_unique<QN::Animation>();
        QN::Animation& animation = *element.returnAnimation;
        animation.setSmooth(true);
        animation.bindParameter<QN::Vector2<float>>(kPositionKey, &element.position, true);
        // Three keys are made here and flyHome fills them by index, 0 to 2, so the two must change
        // together.
        for (float seconds : kFlightSeconds) animation.addFrame(seconds);
        animation.setTime(0.0f);
        animation.mPlaying = false;
    }
}

// Indices are found by name on each activation, and the first control of that name wins. A name
// without a match gives -1, which drop checks before it uses the index.
void RightPlaceMinigameViewExtension::bindZoneControls() {
    auto lookup = [this](const std::string& name) {
        for (size_t i = 0; i < mControls.size(); ++i) {
            if (mControls[i].name == name) return static_cast<int32_t>(i);
        }
        QN::log("Can't find control %s", name.c_str());
        return -1;
    };
    for (Zone& zone : mZones) {
        zone.firstControl = lookup(zone.firstControlName);
        zone.secondControl = lookup(zone.secondControlName);
    }
}

void RightPlaceMinigameViewExtension::onSceneActivated(SG::ISceneNode* root) {
    restFinishAndClickNodes();
    mPutSoundNode = mPutSoundName[0] != '\0' ? findNode(mPutSoundName) : nullptr;
    if (mPutSoundNode != nullptr) {
        if (!mPutSoundNode->isEnabled()) mPutSoundNode->setEnabled(true);
        mPutSoundNode->stop(true);
    }
    if (mBound == 0) {
        readControls(root);
        readElements(root);
        mBound = 1;
    } else {
        // Only the nodes are renewed; angles, ids, positions and locks stay as the player left
        // them. Angle and block frame are put back here, while positions reach the nodes in the
        // next moveElements.
        for (Control& control : mControls) {
            control.node = findNode(control.name.c_str());
            if (control.node == nullptr) continue;
            // The loaded scene plays every node: a playing wheel would turn back to its key angle.
            control.node->stop(true);
            control.node->setRotation(control.angle);
        }
        for (Element& element : mElements) {
            element.node = findNode(element.name.c_str());
            if (element.node == nullptr) continue;
            element.node->stop(true);
            if (element.placed != 0) element.node->setFrameRecursive(mBlockFrame);
        }
    }
    bindZoneControls();
}

int32_t RightPlaceMinigameViewExtension::onMouseClick(const InputSnapshot& input) {
    const QN::Vector2<float> point(static_cast<float>(input.pointerX), static_cast<float>(input.pointerY));
    const int32_t controls = input.leftPressed != 0 ? pressControls(point) : 0;
    // The element step runs whatever the controls returned, so a control lying under an element
    // turns even as the element is picked up.
    return controls | stepElements(input, point);
}

int32_t RightPlaceMinigameViewExtension::pressControls(const QN::Vector2<float>& point) {
    int32_t taken = 0;
    for (Control& control : mControls) {
        if (control.node == nullptr || control.turning != 0 || control.locked != 0 || !control.rect.contains(point)) {
            continue;
        }
        // The id names the quarter aimed at, and turnControls brings the angle after it. The loop
        // goes on after a hit, so overlapping controls turn together.
        ++control.angleId;
        control.turning = 1;
        taken = 1;
    }
    return taken;
}

int32_t RightPlaceMinigameViewExtension::stepElements(const InputSnapshot& input, const QN::Vector2<float>& point) {
    for (Element& element : mElements) {
        if (element.node == nullptr) continue;
        if (input.leftPressed != 0 && element.placed == 0 && element.rect.contains(point)) {
            element.dragged = 1;
            // Stops a flight still under way, which would otherwise go on writing the position,
            // and rewinds it, as flyHome starts playing without resetting the time.
            element.returnAnimation->setTime(0.0f);
            element.returnAnimation->mPlaying = false;
            return 1;
        }
        // The release comes before the drag step: drop clears dragged, so the element isn't pulled
        // back to the pointer in the same call.
        if (input.leftReleased != 0 && element.dragged != 0) drop(element, point);
        if (input.leftDown != 0 && element.dragged != 0) {
            // The element hangs by its middle.
            element.position = point - face(element.node)->getSize() * 0.5f;
        }
    }
    return 0;
}

// The pointer, not the element's rectangle, chooses the zone, and only the first zone containing
// it is looked at, even if a later one would fit. A zone opens for its own element, once, while
// both controls have the required ids.
void RightPlaceMinigameViewExtension::drop(Element& element, const QN::Vector2<float>& point) {
    const auto zone =
        std::find_if(mZones.begin(), mZones.end(), [&point](const Zone& z) { return z.rect.contains(point); });
    // The index tests stand before the lookups, since -1 would reach outside mControls.
    const bool opened = zone != mZones.end() && zone->filled == 0 && zone->elementName == element.name &&
                        zone->firstControl >= 0 && zone->secondControl >= 0 &&
                        mControls[static_cast<size_t>(zone->firstControl)].angleId == zone->firstAngleId &&
                        mControls[static_cast<size_t>(zone->secondControl)].angleId == zone->secondAngleId;
    element.dragged = 0;
    if (!opened) {
        flyHome(element);
        return;
    }
    element.position = QN::Vector2<float>(zone->rect.left, zone->rect.top);
    element.node->setFrameRecursive(mBlockFrame);
    element.placed = 1;
    // Locking bars further presses but not a turn in progress, which turnControls still completes.
    mControls[static_cast<size_t>(zone->firstControl)].locked = 1;
    mControls[static_cast<size_t>(zone->secondControl)].locked = 1;
    zone->filled = 1;
    if (mPutSoundNode != nullptr) {
        mPutSoundNode->stop(true);
        mPutSoundNode->play(true);
    }
}

void RightPlaceMinigameViewExtension::flyHome(Element& element) {
    const QN::Vector2<float> way = element.home - element.position;
    const float length = way.length();
    // Dropped right at home there is nowhere to fly, and no direction to bow out to.
    if (!(length > 0.0f)) return;
    // This is the way home turned by a quarter and scaled to length 1. From (100, 0) to a home at
    // (0, 0) the way is (-100, 0), so across is (0, -1) and the middle key lies at (50,
    // -kFlightBow).
    const QN::Vector2<float> across(-way.y / length, way.x / length);
    QN::Animation& animation = *element.returnAnimation;
    animation.getParameterValue<QN::Vector2<float>>(kPositionKey, 0) = element.position;
    animation.getParameterValue<QN::Vector2<float>>(kPositionKey, 1) =
        (element.position + element.home) * 0.5f + across * kFlightBow;
    animation.getParameterValue<QN::Vector2<float>>(kPositionKey, 2) = element.home;
    animation.mPlaying = true;
}

// A press at id 3 aims at 4, that is 360 degrees; on reaching it both id and angle become 0, which
// looks the same. A step may carry the angle past its target, and the next update then sets it
// exactly.
void RightPlaceMinigameViewExtension::turnControls(float dt) {
    for (Control& control : mControls) {
        if (control.turning == 0) continue;
        const float target = static_cast<float>(control.angleId) * kQuarterTurn;
        // A speed of nothing would never get there: such a control snaps.
        if (control.angle < target && mControlsW > 0.0f) {
            control.angle += dt * mControlsW;
        } else {
            control.turning = 0;
            if (control.angleId > kLastAngleId) control.angleId = 0;
            control.angle = static_cast<float>(control.angleId) * kQuarterTurn;
            QN::log("MINIGAMEmAngleID = %i", control.angleId);
        }
        if (control.node != nullptr) control.node->setRotation(control.angle);
    }
}

// The element's position leads here: dragging and flights write it, then node and rectangle
// follow. The flight is updated before the node is placed, so its step shows in the same update,
// and without the new rectangle the next press would test the old spot.
void RightPlaceMinigameViewExtension::moveElements(float dt) {
    for (Element& element : mElements) {
        if (element.node == nullptr) continue;
        SG::ISceneNode* shown = face(element.node);
        const bool atRest = (element.position - element.home).length() < kAwayFromHome || element.placed != 0;
        shown->setPosZ(atRest ? element.restDepth : kAwayDepth);
        QN::Animation& flight = *element.returnAnimation;
        if (flight.isPlaying() && !flight.isFinished()) flight.update(dt);
        element.node->setWorldPosition(element.position);
        element.rect = rectAt(element.position, shown->getSize());
    }
}

bool RightPlaceMinigameViewExtension::isSolved() const {
    // With no zones at all the result is true.
    return std::all_of(mZones.begin(), mZones.end(), [](const Zone& zone) { return zone.filled != 0; });
}

void RightPlaceMinigameViewExtension::update(float dt) {
    turnControls(dt);
    moveElements(dt);
    if (!isFinishing(isSolved())) return;
    playOrHoldFinishNode();
    mFinishStarted = 1;
    advanceFinishTimer(dt);
}

}  // namespace HOG
