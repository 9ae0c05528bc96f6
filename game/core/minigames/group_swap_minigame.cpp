/*
 * Lets the player pick two elements of one group, which then glide to each other's places and
 * trade place numbers. readConfig fills the element list, and onActivate must bind a node and
 * create a glide before clicks or updates touch an element. A click only records the selection and
 * starts both glides; update carries them on, and arrive commits the new places and frees the
 * selection. Once the finishing has begun, clicks are locked and update counts up to a single
 * finish() call.
 */
#include "minigames/group_swap_minigame.h"

#include "data_readers/xml_data_reader.h"
#include "game.h"
#include "game_state/base_area_trigger.h"
#include "scene/scene_node.h"

namespace HOG {

SwapGroupsViewExtension::SwapGroupsViewExtension() : MinigameViewExtension("SwapGroupsViewExtension") {}

void SwapGroupsViewExtension::readConfig(QN::XmlDataReader& reader) {
    std::string text;
    // The finish node's name is wider here than the common one.
    if (!reader.getString("finish", &text)) text.clear();
    copyFixedText(mLongFinishName, sizeof(mLongFinishName), text.c_str());
    mElements.clear();
    mFirst = -1;
    mSecond = -1;
    mLocked = 0;
    mOwnFinished = 0;
    if (!reader.openTable("elements")) return;
    for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
        Element element;
        (*it).getString("node", &element.name);
        (*it).getInt("group", &element.group);
        (*it).getInt("current_position", &element.currentPosition);
        (*it).getInt("correct_position", &element.correctPosition);
        mElements.push_back(std::move(element));
    }
    reader.closeTable();
}

void SwapGroupsViewExtension::refreshHitRect(Element& element) {
    // The first child's size is the hit box; a node without children lends its own.
    const SG::ISceneNode* box = element.node->getChildCount() > 0 ? element.node->getChild(0) : element.node;
    const QN::Vector2<float> corner = element.node->getWorldPosition();
    element.hitRect = QN::Rect(corner, corner + box->getSize());
}

void SwapGroupsViewExtension::onActivate() {
    SG::ISceneNode* root = getSceneRoot();
    if (root == nullptr) return;
    mFinishNode = mLongFinishName[0] != '\0' ? root->findChild(mLongFinishName) : nullptr;
    if (mFinishNode != nullptr) mFinishNode->stop(true);
    for (Element& element : mElements) {
        element.node = element.name.empty() ? nullptr : root->findChild(element.name);
        if (element.node == nullptr) continue;
        element.node->stop(true);
        // Entered again, the elements stand where their swaps took them, whatever the
        // scene's file says.
        if (element.positioned == 0) element.position = element.node->getWorldPosition();
        element.positioned = 1;
        element.node->setWorldPosition(element.position);
        // Clicked before the first update, the element is already where it is drawn.
        refreshHitRect(element);
        // The glide is given the address of this element's position, so mElements must keep its
        // size while moves exist.
        element.move = makeGlide(&element.position, kMoveTime);
    }
}

void SwapGroupsViewExtension::onDeactivate() {
    // A scene already unloaded leaves no node to touch.
    if (getSceneRoot() == nullptr) {
        for (Element& element : mElements) element.node = nullptr;
    }
    // A move cut short by leaving ends at once, its place numbers exchanged: otherwise the
    // elements would stand between places, their numbers no longer telling where they are.
    for (Element& element : mElements) {
        // arrive works without a node too, so a move is settled even when the scene is gone.
        if (element.move != nullptr && element.move->isPlaying()) arrive(element);
        element.move.reset();
    }
}

void SwapGroupsViewExtension::show(int32_t index, int32_t frame) {
    SG::ISceneNode* node = mElements[static_cast<size_t>(index)].node;
    if (node != nullptr) node->setFrameRecursive(frame);
}

void SwapGroupsViewExtension::clearSelections() {
    for (int32_t* slot : {&mFirst, &mSecond}) {
        if (*slot < 0) continue;
        const Element& element = mElements[static_cast<size_t>(*slot)];
        // An element still gliding keeps its slot, so a click during a swap cannot open a new
        // selection.
        if (element.move != nullptr && element.move->isPlaying()) continue;
        show(*slot, 0);
        *slot = -1;
    }
}

int32_t SwapGroupsViewExtension::onMouseClick(const InputSnapshot& input) {
    if (mLocked != 0 || input.leftReleased == 0) return 0;
    int32_t result = 0;
    bool handled = false;
    for (size_t i = 0; i < mElements.size(); ++i) {
        const Element& element = mElements[i];
        if (element.node == nullptr || element.move == nullptr ||
            !element.hitRect.contains(
                QN::Vector2<float>(static_cast<float>(input.pointerX), static_cast<float>(input.pointerY)))) {
            continue;
        }
        // handle stands on the left of the || so that it runs for each element under the pointer,
        // even after one has handled the click.
        handled = handle(static_cast<int32_t>(i), &result) || handled;
    }
    if (!handled) clearSelections();
    return result;
}

bool SwapGroupsViewExtension::handle(int32_t index, int32_t* result) {
    if (mFirst < 0) {
        mFirst = index;
        show(index, kSelectFrame);
        *result = 1;
        return true;
    }
    if (mSecond >= 0) return false;
    Element& first = mElements[static_cast<size_t>(mFirst)];
    Element& chosen = mElements[static_cast<size_t>(index)];
    // An element of another group replaces the selection instead of joining it, and *result is
    // left as it was.
    if (chosen.group != first.group) {
        clearSelections();
        mFirst = index;
        show(index, kSelectFrame);
        return true;
    }
    mSecond = index;
    // Choosing the selected element again counts as unhandled; with nothing else handled,
    // onMouseClick clears both slots, which deselects it.
    if (index == mFirst) return false;
    show(index, kSelectFrame);
    // With first on place 2 and chosen on place 5, the pending numbers become 5 for first and 2
    // for chosen. The current numbers stay until arrive, so isSolved does not count a swap that is
    // still gliding.
    chosen.pendingPosition = first.currentPosition;
    first.pendingPosition = chosen.currentPosition;
    chosen.target = first.position;
    first.target = chosen.position;
    for (Element* moving : {&first, &chosen}) startGlide(*moving->move, moving->position, moving->target);
    *result = 1;
    return true;
}

// Must run once per glide: pendingPosition is -1 afterwards, and a second call would make that the
// current place. The first of the two to arrive already frees the selection; both glides last
// kMoveTime and get the same dt, so they end together.
void SwapGroupsViewExtension::arrive(Element& element) {
    element.currentPosition = element.pendingPosition;
    element.pendingPosition = -1;
    element.move->setTime(0.0f);
    element.move->mPlaying = false;
    // Set after the rewind, so the target stands whatever the rewind did to the position.
    element.position = element.target;
    if (element.node != nullptr) {
        element.node->setFrameRecursive(0);
        element.node->setWorldPosition(element.position);
    }
    mFirst = -1;
    mSecond = -1;
}

bool SwapGroupsViewExtension::isSolved() const {
    for (const Element& element : mElements) {
        if (element.currentPosition != element.correctPosition) return false;
    }
    return true;
}

void SwapGroupsViewExtension::update(float dt) {
    for (Element& element : mElements) {
        if (element.node == nullptr || element.move == nullptr) continue;
        // Measured before the glide moves on, so the rectangle of a gliding element trails its
        // drawing by one update.
        refreshHitRect(element);
        QN::Animation& move = *element.move;
        if (move.isPlaying() && !move.isFinished()) move.update(dt);
        if (move.isFinished()) arrive(element);
        element.node->setWorldPosition(element.position);
    }
    if (!isFinishing(isSolved())) return;
    mLocked = 1;
    mFinishTimer += dt;
    if (mFinishTimer < mFinishTime) return;
    // Comes before the mOwnFinished test, so the finish node can still be sent to its end in
    // updates after finish() has run.
    if (mFinishNode != nullptr && !mFinishNode->isPlaying()) mFinishNode->rewindToEnd();
    if (mOwnFinished != 0) return;
    mFinishTimer = 0.0f;
    // Keeps finish() to one call until the configuration is read again.
    mOwnFinished = 1;
    finish();
}

}  // namespace HOG
