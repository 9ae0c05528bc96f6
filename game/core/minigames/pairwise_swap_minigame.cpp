/*
 * Lets the player swap elements two at a time until each has reached its right place. bindElement
 * reads both layouts from the element's own animation; onMouseClick passes a hit to select, and
 * the second choice starts two glides. The glides write to element.position, which update copies
 * to the nodes, and arrive ends a move exactly on its target. update then marks elements placed
 * and, once isSolved agrees, runs the finish. mFirst and mSecond are indexes into mElements, with
 * -1 for none.
 */
#include "minigames/pairwise_swap_minigame.h"

#include <cmath>

#include "data_readers/xml_data_reader.h"
#include "foundation/log_system.h"
#include "game.h"
#include "scene/scene_node.h"

namespace HOG {

namespace {

// The node of that name under parent (itself included), logged when missing; none for an
// empty name.
SG::ISceneNode* findUnder(SG::ISceneNode* parent, const std::string& name) {
    // An empty name means the node is optional and was left out, so nothing is logged.
    if (name.empty()) return nullptr;
    SG::ISceneNode* found = parent->findChild(name);
    if (found == nullptr) QN::log("Can't find %s in %s", name.c_str(), parent->getName().c_str());
    return found;
}

// Strictly less: a gap of exactly reach is still outside.
bool within(const QN::Vector2<float>& a, const QN::Vector2<float>& b, float reach) { return (a - b).length() < reach; }

// Stopped and shown at rest: a stop alone keeps showing the frame it had reached.
void rest(SG::ISceneNode* node) {
    if (node == nullptr) return;
    // The order matters to the result: the node is halted first and then put on frame 0.
    node->stop(true);
    node->setFrameRecursive(0);
}

}  // namespace

SuperSwapMinigameViewExtension::SuperSwapMinigameViewExtension()
    : MinigameViewExtension("SuperSwapMinigameViewExtension") {}

void SuperSwapMinigameViewExtension::readConfig(QN::XmlDataReader& reader) {
    reader.getKept("breakframe", &mBreakFrame);
    reader.getKept("movingTime", &mMovingTime);
    mElements.clear();
    // The old indexes would point into a list that is being rebuilt.
    mFirst = -1;
    mSecond = -1;
    if (!reader.openTable("elements")) return;
    for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
        Element element;
        (*it).getString("node", &element.nodeName);
        (*it).getString("rightPlaceAnim", &element.rightPlaceName);
        (*it).getString("selectNode", &element.selectName);
        (*it).getString("idleAnimNode", &element.idleName);
        (*it).getString("AABBNode", &element.boxName);
        (*it).getKept("selectFrame", &element.selectFrame);
        // The list grows only here. bindElement later ties each glide to the address of its
        // element's position, so adding elements after that could leave the glides writing to
        // freed memory.
        mElements.push_back(std::move(element));
    }
    reader.closeTable();
}

void SuperSwapMinigameViewExtension::onSceneActivated(SG::ISceneNode* root) {
    restFinishAndClickNodes();
    for (Element& element : mElements) bindElement(root, element);
}

void SuperSwapMinigameViewExtension::bindElement(SG::ISceneNode* root, Element& element) {
    // A null node marks an element that was not found; update and onMouseClick pass over it.
    element.node = element.selectNode = element.idleNode = element.rightPlaceNode = nullptr;
    element.node = element.nodeName.empty() ? nullptr : SG::findNode(element.nodeName, root);
    if (element.node == nullptr) {
        QN::log("Can't find %s in %s", element.nodeName.c_str(), root->getName().c_str());
        return;
    }
    SG::ISceneNode* node = element.node;
    node->stop(true);
    // Frame 0 holds the solved layout and mBreakFrame the scattered one, so the node is put on
    // each in turn and its world position read.
    node->setFrame(0);
    element.rightPosition = node->getWorldPosition();
    node->setFrame(mBreakFrame);
    // Entered again, the elements stand where their swaps took them: back on the scattered
    // layout a placed element could hold another's right place for good.
    if (element.positioned == 0) element.position = node->getWorldPosition();
    element.positioned = 1;
    node->setWorldPosition(element.position);
    // The fraction is dropped towards zero, 12.7 becoming 12. arrive lays the children from this
    // depth after a glide.
    element.restPosZ = static_cast<int32_t>(std::trunc(node->getPosZ()));

    element.selectNode = findUnder(node, element.selectName);
    element.idleNode = findUnder(node, element.idleName);
    if (element.idleNode != nullptr) {
        element.idleNode->setLooped(true, false);
        element.idleNode->play(true);
    }
    element.rightPlaceNode = findUnder(root, element.rightPlaceName);
    if (element.rightPlaceNode != nullptr) {
        element.rightPlaceNode->stop(true);
        // Holds when the scene is entered again after the element was placed: the second child is
        // played alone, whereas update plays the whole node at the moment of placing.
        if (element.placed != 0 && element.rightPlaceNode->getChildCount() > 1) {
            element.rightPlaceNode->getChild(1)->play(true);
        }
    }
    if (SG::ISceneNode* box = findUnder(node, element.boxName)) element.boxSize = box->getSize();
    // Clicked before the first update, the element is already where it is drawn.
    refreshHitRect(element);

    // Made once and kept on later activations, as the address it is bound to has not changed.
    if (element.move == nullptr) element.move = makeGlide(&element.position, static_cast<float>(mMovingTime));
}

void SuperSwapMinigameViewExtension::refreshHitRect(Element& element) {
    const QN::Vector2<float> corner = element.node->getWorldPosition();
    // Only the box's size is used; the corner is that of the element's node.
    element.hitRect = QN::Rect(corner, corner + element.boxSize);
}

void SuperSwapMinigameViewExtension::onDeactivate() {
    // A scene already unloaded leaves no node to touch.
    if (getSceneRoot() == nullptr) {
        // These are the two nodes arrive works with, and it skips both when they are null, so the
        // loop below can still settle the positions.
        for (Element& element : mElements) element.node = element.selectNode = nullptr;
    }
    // A swap cut short by leaving ends where it was going, so no element is left between
    // places.
    for (Element& element : mElements) {
        // The first arrive clears the selection, but the partner has its own moving flag and is
        // settled as well.
        if (element.moving != 0) arrive(element);
    }
}

int32_t SuperSwapMinigameViewExtension::onMouseClick(const InputSnapshot& input) {
    if (input.leftReleased == 0) return 0;
    const QN::Vector2<float> point(static_cast<float>(input.pointerX), static_cast<float>(input.pointerY));
    int32_t result = 0;
    for (size_t i = 0; i < mElements.size(); ++i) {
        const Element& element = mElements[i];
        if (element.node == nullptr || !element.hitRect.contains(point)) continue;
        result = 1;
        // A placed element takes the click without being chosen. The search goes on, as a loose
        // element may lie under the same point.
        if (element.placed != 0) continue;
        select(static_cast<int32_t>(i));
        return 1;
    }
    // No loose element was hit, so the pending choice is dropped and its highlight put to rest.
    if (mFirst >= 0) rest(mElements[static_cast<size_t>(mFirst)].selectNode);
    mFirst = -1;
    mSecond = -1;
    return result;
}

void SuperSwapMinigameViewExtension::select(int32_t index) {
    // While a swap glides nothing new is chosen: a swap from a place half way would leave
    // one place empty and another doubled.
    for (const Element& element : mElements) {
        // The flag is tested rather than the selection, because a click beside the elements clears
        // mFirst and mSecond even during a swap.
        if (element.moving != 0) return;
    }
    if (mFirst >= 0 && mSecond >= 0) return;
    Element& chosen = mElements[static_cast<size_t>(index)];
    if (chosen.selectNode != nullptr) {
        // -1 plays the whole highlight animation; other values show that one frame.
        if (chosen.selectFrame == -1) {
            chosen.selectNode->play(true);
        } else {
            chosen.selectNode->setFrameRecursive(chosen.selectFrame);
        }
    }
    if (mFirst < 0) {
        mFirst = index;
        return;
    }
    // The same element may be chosen twice. Its target is then its own position, so it has no
    // distance to cover and arriving simply deselects it.
    mSecond = index;
    Element& first = mElements[static_cast<size_t>(mFirst)];
    // Both targets are taken before either move starts. With a moving time of 0, startMove puts
    // the first element on its target at once, and reading its position afterwards would send both
    // to one place.
    first.target = chosen.position;
    chosen.target = first.position;
    startMove(first);
    startMove(chosen);
}

// Children get falling depths in their order: from 10 they lie at 10, 9 and 8. startMove uses a
// far lower base for the time of the glide, and arrive restores the resting one.
void SuperSwapMinigameViewExtension::layChildren(SG::ISceneNode* node, int32_t z) {
    for (unsigned i = 0; i < node->getChildCount(); ++i) {
        node->getChild(i)->setPosZ(static_cast<float>(z - static_cast<int32_t>(i)));
    }
}

void SuperSwapMinigameViewExtension::startMove(Element& element) {
    element.moving = 1;
    layChildren(element.node, -100000);
    startGlide(*element.move, element.position, element.target);
}

// Ends a move both when the glide is close enough and when leaving cuts it short.
void SuperSwapMinigameViewExtension::arrive(Element& element) {
    rest(element.selectNode);
    // Stopped so that the glide no longer writes to the position set below.
    element.move->mPlaying = false;
    mFirst = -1;
    mSecond = -1;
    // Takes the exact target, so the small gap allowed by kReach does not add up over many swaps.
    element.position = element.target;
    element.moving = 0;
    if (element.node == nullptr) return;
    element.node->setWorldPosition(element.position);
    layChildren(element.node, element.restPosZ);
}

// Relies on the placed flags, which update sets and no later step takes back, so onMouseClick
// keeps placed elements out of further swaps.
bool SuperSwapMinigameViewExtension::isSolved() const {
    for (const Element& element : mElements) {
        if (element.placed == 0) return false;
    }
    return true;
}

void SuperSwapMinigameViewExtension::update(float dt) {
    for (Element& element : mElements) {
        if (element.node == nullptr) continue;
        refreshHitRect(element);
        // Shows the position reached in the last frame; the glide moves on after this, and arrive
        // sets the final place itself.
        element.node->setWorldPosition(element.position);
        // move is never null here, because bindElement creates it for each element whose node it
        // finds.
        if (element.move->isPlaying()) element.move->update(dt);
        if (element.moving != 0 && within(element.position, element.target, kReach)) arrive(element);
        // Placed on arriving only: a glide that passes another's right place places nothing.
        if (element.placed == 0 && element.moving == 0 && within(element.position, element.rightPosition, kReach)) {
            if (element.rightPlaceNode != nullptr) element.rightPlaceNode->play(true);
            element.placed = 1;
        }
    }
    if (!isFinishing(isSolved())) return;
    playOrHoldFinishNode();
    // Marked whatever playOrHoldFinishNode returned, so a finish node found already playing is
    // later held at its end, not started again.
    mFinishStarted = 1;
    advanceFinishTimer(dt);
}

}  // namespace HOG
