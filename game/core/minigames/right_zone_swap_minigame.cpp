/*
 * Runs a puzzle in which elements trade numbered slots until each stands on a slot from its own
 * list. readConfig fills the element list, and onActivate must follow it to find the nodes and
 * rebuild the slots from where the elements first stood. A released click only swaps two slot
 * numbers and marks both elements as moving. update does the rest frame by frame: it refreshes the
 * click rectangles, glides elements toward their slots, tests which are placed and drives the
 * finish. The moving and placed flags link these steps, since either one makes an element deaf to
 * clicks.
 */
#include "minigames/right_zone_swap_minigame.h"

#include <algorithm>
#include <utility>

#include "data_readers/xml_data_reader.h"
#include "foundation/number_parse.h"
#include "game.h"
#include "game_state/base_area_trigger.h"
#include "scene/scene_node.h"

namespace HOG {

namespace {

// Decimal numbers between commas, each read as strtol would: "" gives the one slot 0.
std::vector<int32_t> parseSlotList(const std::string& text) {
    std::vector<int32_t> slots;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        // "2,5" gives 2 and then 5: for the last number comma is npos, so the length passed to
        // substr runs past the end and is cut to what is left. A trailing comma adds a 0, which
        // matches no slot because onActivate numbers them from 1.
        slots.push_back(QN::strtol32(text.substr(start, comma - start).c_str()));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return slots;
}

}  // namespace

RightZoneViewExtension::RightZoneViewExtension() : MinigameViewExtension("RightZoneViewExtension") {}

// Starts from empty lists and no selection, so reading again leaves nothing of an earlier
// configuration. Without an "elements" table the list stays empty, which testPlaced reports as
// solved.
void RightZoneViewExtension::readConfig(QN::XmlDataReader& reader) {
    std::string text;
    // The finish node's name is wider here than the common one.
    if (!reader.getString("finish", &text)) text.clear();
    copyFixedText(mLongFinishName, sizeof(mLongFinishName), text.c_str());
    mElements.clear();
    mSlots.clear();
    mFirst = -1;
    mSecond = -1;
    if (!reader.openTable("elements")) return;
    for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
        Element element;
        if (!(*it).getString("node", &element.nodeName)) element.nodeName.clear();
        (*it).getInt("currentPositionID", &element.currentSlot);
        if (!(*it).getString("currectPositionID", &text)) text.clear();
        element.correctSlots = parseSlotList(text);
        mElements.push_back(std::move(element));
    }
    reader.closeTable();
}

// The element's first child, which carries its frame, depth and click size. Null when the node is
// missing or has no children, so callers have to test it.
SG::ISceneNode* RightZoneViewExtension::picture(const Element& element) {
    return element.node != nullptr && element.node->getChildCount() > 0 ? element.node->getChild(0) : nullptr;
}

// The first child of the picture, enabled only while its element is selected or on its way.
SG::ISceneNode* RightZoneViewExtension::marker(const Element& element) {
    SG::ISceneNode* face = picture(element);
    return face != nullptr && face->getChildCount() > 0 ? face->getChild(0) : nullptr;
}

void RightZoneViewExtension::onActivate() {
    if (getSceneRoot() == nullptr) return;
    mFinishNode = mLongFinishName[0] != '\0' ? findNode(mLongFinishName) : nullptr;
    if (mFinishNode != nullptr) mFinishNode->stop(true);
    // The slots are made again at every activation, so the list never grows, from the places
    // of the first one: a scene kept loaded has its elements moved off them.
    mSlots.clear();
    // A selection cut short by leaving is dropped: the new scene shows it unselected.
    mFirst = -1;
    mSecond = -1;
    for (size_t i = 0; i < mElements.size(); ++i) {
        Element& element = mElements[i];
        element.node = element.nodeName.empty() ? nullptr : findNode(element.nodeName.c_str());
        if (element.node == nullptr) continue;
        if (SG::ISceneNode* face = picture(element)) element.restZ = face->getPosZ();
        element.node->stop(true);
        if (SG::ISceneNode* mark = marker(element)) {
            mark->play(true);
            mark->setEnabled(false);
        }
        // Taken from the scene at every activation, while home is kept from the first one.
        // currentSlot is not reset, so later updates bring an element swapped earlier to its slot
        // from wherever the scene puts it.
        element.position = element.node->getWorldPosition();
        if (element.homeKnown == 0) {
            element.home = element.position;
            element.homeKnown = 1;
        }
        // Numbered by place in the element list, counting skipped elements too: with three
        // elements and the second one's node missing, slots 1 and 3 exist and 2 does not.
        mSlots.push_back(Slot{static_cast<int32_t>(i) + 1, element.home});
    }
}

// The marker's depth is set one lower than the picture's, -101 against -100. On arrival move puts
// back frame 0 and the resting depth and hides the marker.
void RightZoneViewExtension::showSelected(Element& element) {
    if (SG::ISceneNode* face = picture(element)) {
        face->setFrame(kSelectFrame);
        face->setPosZ(kSelectedZ);
    }
    if (SG::ISceneNode* mark = marker(element)) {
        mark->setEnabled(true);
        mark->setPosZ(kSelectedMarkerZ);
    }
}

// The first call only marks an element; the second completes the pair. Choosing the same element
// twice swaps it with itself over a distance of 0, so the next move ends at once and clears the
// selected look. index must be a valid place in mElements.
void RightZoneViewExtension::select(int32_t index) {
    Element& chosen = mElements[static_cast<size_t>(index)];
    if (mFirst < 0) {
        showSelected(chosen);
        mFirst = index;
        return;
    }
    mSecond = index;
    Element& first = mElements[static_cast<size_t>(mFirst)];
    std::swap(first.currentSlot, chosen.currentSlot);
    first.moving = 1;
    chosen.moving = 1;
    showSelected(chosen);
    // Both travel the same stretch, so one distance serves both and they arrive together: 300
    // units apart means a speed of 600 in move. It has to be measured before either one starts to
    // move.
    const float distance = (first.position - chosen.position).length();
    first.moveDistance = distance;
    chosen.moveDistance = distance;
    mFirst = -1;
    mSecond = -1;
}

int32_t RightZoneViewExtension::onMouseClick(const InputSnapshot& input) {
    if (mFinishStarted != 0 || input.leftReleased == 0) return 0;
    const QN::Vector2<float> point(static_cast<float>(input.pointerX), static_cast<float>(input.pointerY));
    // The first match in list order wins where rectangles overlap. Moving elements are refused so
    // that a swap starts from rest.
    for (size_t i = 0; i < mElements.size(); ++i) {
        const Element& element = mElements[i];
        if (element.node == nullptr || element.placed != 0 || element.moving != 0 || !element.rect.contains(point))
            continue;
        select(static_cast<int32_t>(i));
        break;
    }
    return 0;
}

void RightZoneViewExtension::move(Element& element, float dt) {
    const auto slot =
        std::find_if(mSlots.begin(), mSlots.end(), [&](const Slot& s) { return s.number == element.currentSlot; });
    // A slot number that onActivate did not create leaves the element where it is.
    if (slot == mSlots.end()) return;
    // Half a second for the whole way; an element with no way to go (never swapped, its
    // move distance 0) is on its slot at once rather than never.
    const float speed = 2.0f * element.moveDistance;
    const QN::Vector2<float> toTarget = slot->position - element.position;
    const float distance = toTarget.length();
    // One step is dt * speed: at speed 600 and dt 0.02 it is 12 units. When no more than a step
    // remains the position is set exactly, so a long frame cannot overshoot, and the division is
    // not reached with a distance of 0.
    if (speed > 0.0f && distance > dt * speed) {
        element.position = element.position + toTarget * (dt * speed / distance);
    } else {
        element.position = slot->position;
        // Elements at rest come through this branch in every frame; the moving flag limits the
        // reset to the arrival.
        if (element.moving != 0) {
            if (SG::ISceneNode* face = picture(element)) {
                face->setPosZ(element.restZ);
                face->setFrame(0);
            }
            if (SG::ISceneNode* mark = marker(element)) mark->setEnabled(false);
            element.moving = 0;
        }
    }
    element.node->setWorldPosition(element.position);
    for (unsigned i = 0; i < element.node->getChildCount(); ++i) element.node->getChild(i)->updateTransform();
    if (SG::ISceneNode* mark = marker(element)) mark->update(0.0f);
}

// Marks each element resting on one of its right slots and tells whether that holds for all. The
// loop goes on after a miss so that later elements are still marked. An empty list, or one with no
// nodes found, counts as solved.
bool RightZoneViewExtension::testPlaced() {
    bool solved = true;
    for (Element& element : mElements) {
        // An element whose node the scene lacks is left out.
        if (element.node == nullptr) continue;
        const bool counts = element.moving == 0 && std::find(element.correctSlots.begin(), element.correctSlots.end(),
                                                             element.currentSlot) != element.correctSlots.end();
        if (!counts) {
            solved = false;
            continue;
        }
        element.placed = 1;
        if (SG::ISceneNode* face = picture(element)) face->setFrame(kPlacedFrame);
    }
    return solved;
}

void RightZoneViewExtension::update(float dt) {
    for (Element& element : mElements) {
        if (element.node == nullptr) continue;
        // The rectangle is the picture's; an element without one is clicked by its own size.
        SG::ISceneNode* face = picture(element);
        const QN::Vector2<float> size = (face != nullptr ? face : element.node)->getSize();
        element.rect.left = element.position.x;
        element.rect.top = element.position.y;
        element.rect.right = element.position.x + size.x;
        element.rect.bottom = element.position.y + size.y;
    }
    for (Element& element : mElements) {
        if (element.node != nullptr) move(element, dt);
    }
    // Tested after the moves, so an element that arrives in this frame is also placed in it.
    const bool solved = testPlaced();
    // The finish-started byte is set even without a finish node: it refuses clicks.
    const bool finishing = isFinishing(solved);
    updateFinish(dt, solved);
    if (finishing) mFinishStarted = 1;
}

}  // namespace HOG
