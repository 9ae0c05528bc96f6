/*
 * Runs a puzzle in which pairs of elements trade targets. readConfig loads both lists and refuses
 * elements it could not place or show, so later code can index targets and frames without
 * checking. onActivate puts each element on its target; select then exchanges the pairing of two
 * chosen elements at once, and update glides them across through move. A target's currentFrame
 * changes only when an element arrives, and isSolved reads nothing else. mFirst and mSecond index
 * the element list, with -1 for none, and each is freed as its own element arrives.
 */
#include "minigames/swap_chains_minigame.h"

#include <utility>

#include "data_readers/xml_data_reader.h"
#include "foundation/log_system.h"
#include "game.h"
#include "game_state/base_area_trigger.h"
#include "game_state/trigger_world.h"
#include "scene/scene_node.h"

namespace HOG {

namespace {

// The node whose rectangle an element is clicked by: its first child, else itself.
SG::ISceneNode* hitNode(SG::ISceneNode* node) { return node->getChildCount() > 0 ? node->getChild(0) : node; }

// At a place at once, its picture too: the child's world place follows without waiting for
// the scene's next update, which would evaluate the animation again.
void placeAt(SG::ISceneNode* node, const QN::Vector2<float>& position) {
    node->setWorldPosition(position);
    for (unsigned i = 0; i < node->getChildCount(); ++i) node->getChild(i)->updateTransform();
}

}  // namespace

ChainsMinigameViewExtension::ChainsMinigameViewExtension() : MinigameViewExtension("ChainsMinigameViewExtension") {}

void ChainsMinigameViewExtension::loadConfig(const char* configurationFile) {
    // Stored before the base class loads, because readConfig names the configuration in its log
    // lines.
    mConfigName = configurationFile != nullptr ? configurationFile : "";
    MinigameViewExtension::loadConfig(configurationFile);
}

void ChainsMinigameViewExtension::readConfig(QN::XmlDataReader& reader) {
    std::string text;
    // The finish node's name is wider here than the common one.
    if (!reader.getString("finish", &text)) text.clear();
    copyFixedText(mLongFinishName, sizeof(mLongFinishName), text.c_str());
    reader.getKept("selectFrame", &mSelectFrame);
    reader.getKept("moveTime", &mMoveTime);
    reader.getKept("correctframe", &mCorrectFrame);
    if (!reader.getString("endMoveSound", &text)) text.clear();
    copyFixedText(mEndMoveSoundName, sizeof(mEndMoveSoundName), text.c_str());

    mTargets.clear();
    mElements.clear();
    // A selection is an index into the list just cleared, so it must not outlast it.
    mFirst = -1;
    mSecond = -1;
    if (reader.openTable("targetNodes")) {
        for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
            Target target;
            (*it).getString("node", &target.nodeName);
            (*it).getString("addnode", &target.addNodeName);
            target.elementsFrame = readValueList<int32_t>(*it, "elementsFrame");
            mTargets.push_back(std::move(target));
        }
        reader.closeTable();
    }
    if (!reader.openTable("elements")) return;
    const int32_t targetCount = static_cast<int32_t>(mTargets.size());
    for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
        Element element;
        (*it).getString("node", &element.nodeName);
        (*it).getInt("target", &element.targetIndex);
        // The place in the file, not in mElements. If the second of three elements is refused, the
        // third is stored at index 1 but still reads entry 2 of each elementsFrame.
        element.frameIndex = it.getIndex();
        // An element off the targets, or one a target has no frame for, cannot be placed
        // or shown: it is refused, and the others keep their frames.
        if (element.targetIndex < 0 || element.targetIndex >= targetCount) {
            QN::log("MINIGAME %s. Element %i starts on target %i of %i; left out", mConfigName.c_str(),
                    element.frameIndex, element.targetIndex, targetCount);
            continue;
        }
        bool framed = true;
        // All targets are checked, not just the starting one, because swaps can bring an element
        // to other targets, where move reads its frame without a range check.
        for (int32_t t = 0; t < targetCount && framed; ++t) {
            if (static_cast<int32_t>(mTargets[static_cast<size_t>(t)].elementsFrame.size()) > element.frameIndex)
                continue;
            QN::log("MINIGAME %s. Target %i has no elementsFrame for element %i; left out", mConfigName.c_str(), t,
                    element.frameIndex);
            framed = false;
        }
        if (framed) mElements.push_back(std::move(element));
    }
    reader.closeTable();
}

// Stopping first makes a sound that is still running start over, as when the two elements of a
// swap arrive shortly after one another. A null node is accepted, since the sound is optional.
void ChainsMinigameViewExtension::restart(SG::ISceneNode* node) {
    if (node == nullptr) return;
    node->stop(true);
    node->play(true);
}

void ChainsMinigameViewExtension::onActivate() {
    if (getSceneRoot() == nullptr) return;
    mFinishNode = mLongFinishName[0] != '\0' ? findNode(mLongFinishName) : nullptr;
    if (mFinishNode != nullptr) {
        if (!mFinishNode->isEnabled()) mFinishNode->setEnabled(true);
        mFinishNode->stop(true);
    }
    mClickSoundNode = mClickSoundName[0] != '\0' ? findNode(mClickSoundName) : nullptr;
    if (mClickSoundNode != nullptr) mClickSoundNode->stop(true);
    mEndMoveSoundNode = mEndMoveSoundName[0] != '\0' ? findNode(mEndMoveSoundName) : nullptr;
    if (mEndMoveSoundNode != nullptr) mEndMoveSoundNode->stop(true);
    for (Target& target : mTargets) {
        target.node = target.nodeName.empty() ? nullptr : findNode(target.nodeName.c_str());
        if (target.node != nullptr) target.node->stop(true);
        target.addNode = target.addNodeName.empty() ? nullptr : findNode(target.addNodeName.c_str());
        if (target.addNode != nullptr) target.addNode->stop(true);
        target.element = -1;
    }
    // A swap cut short by leaving has its pairing already: every element comes back at rest.
    mFirst = -1;
    mSecond = -1;
    for (size_t i = 0; i < mElements.size(); ++i) {
        Element& element = mElements[i];
        // targetIndex is the lasting record of the pairing; the target's element and currentFrame
        // are rebuilt from it on each activation. With elementsFrame 10, 40, 70, the element with
        // frameIndex 1 sets the frame to 40.
        Target& target = mTargets[static_cast<size_t>(element.targetIndex)];
        target.element = static_cast<int32_t>(i);
        target.currentFrame = target.elementsFrame[static_cast<size_t>(element.frameIndex)];
        if (target.addNode != nullptr) target.addNode->setFrameRecursive(target.currentFrame);
        element.moving = 0;
        element.startPosition = QN::Vector2<float>(-100.0f, -100.0f);
        element.node = element.nodeName.empty() ? nullptr : findNode(element.nodeName.c_str());
        if (element.node == nullptr) continue;
        element.node->stop(true);
        if (target.node != nullptr) placeAt(element.node, target.node->getWorldPosition());
        element.hitRect = hitRect(hitNode(element.node));
    }
}

int32_t ChainsMinigameViewExtension::onMouseClick(const InputSnapshot& input) {
    // While an add node is still playing its change of frame the click is dropped whole: it
    // neither selects nor clears a selection.
    for (const Target& target : mTargets) {
        if (target.addNode != nullptr && target.addNode->isPlaying()) return 0;
    }
    if (mFinishStarted != 0 || input.leftReleased == 0) return 0;
    const QN::Vector2<float> point(static_cast<float>(input.pointerX), static_cast<float>(input.pointerY));
    int32_t result = 0;
    for (size_t i = 0; i < mElements.size(); ++i) {
        if (mElements[i].node == nullptr || !mElements[i].hitRect.contains(point)) continue;
        select(static_cast<int32_t>(i));
        result = 1;
    }
    // A click beside every element drops the selection.
    if (result == 0) deselect();
    return result;
}

// The first choice only marks the element; the second starts the swap. Choosing the same element
// again does nothing, not even the click sound, and with both slots taken a click is heard but
// changes nothing. The element must have a node, which onMouseClick checks before calling.
void ChainsMinigameViewExtension::select(int32_t index) {
    Element& chosen = mElements[static_cast<size_t>(index)];
    if (mFirst < 0 && mSecond < 0) {
        mFirst = index;
        chosen.node->setFrameRecursive(mSelectFrame);
    } else if (mFirst >= 0 && mSecond < 0) {
        if (index == mFirst) return;
        mSecond = index;
        chosen.node->setFrameRecursive(mSelectFrame);
        Element& other = mElements[static_cast<size_t>(mFirst)];
        other.moving = 1;
        chosen.moving = 1;
        // Both start positions are taken before either element moves, since move works out its
        // speed from them.
        other.startPosition = other.node->getWorldPosition();
        chosen.startPosition = chosen.node->getWorldPosition();
        // The pairing changes before the glide does. With element 0 on target 2 and element 1 on
        // target 5, targetIndex becomes 5 and 2, and the targets' element fields are then set to
        // match. From here targetIndex means where the element is going.
        std::swap(other.targetIndex, chosen.targetIndex);
        mTargets[static_cast<size_t>(other.targetIndex)].element = mFirst;
        mTargets[static_cast<size_t>(chosen.targetIndex)].element = index;
    }
    playClickSound();
}

void ChainsMinigameViewExtension::deselect() {
    for (int32_t* slot : {&mFirst, &mSecond}) {
        if (*slot < 0) continue;
        Element& element = mElements[static_cast<size_t>(*slot)];
        // An element on its way keeps its slot, because update moves elements only through mFirst
        // and mSecond; clearing the slot would leave it stranded halfway.
        if (element.moving != 0) continue;
        element.node->rewindToBegin();
        *slot = -1;
    }
}

// Takes one step of the glide and frees the slot on arrival, which is why the slot comes by
// reference. The element must be moving and have a node.
void ChainsMinigameViewExtension::move(int32_t& slot, float dt) {
    Element& element = mElements[static_cast<size_t>(slot)];
    Target& target = mTargets[static_cast<size_t>(element.targetIndex)];
    const QN::Vector2<float> position = element.node->getWorldPosition();
    // With no target node there is nowhere to go, so the distance is 0 and the element arrives at
    // once.
    const QN::Vector2<float> destination = target.node != nullptr ? target.node->getWorldPosition() : position;
    const float remaining = (position - destination).length();
    // No time to move in, or nowhere left to go: the element is there at once.
    float step = 0.0f;
    bool arrives = !(mMoveTime > 0.0f) || remaining <= 0.0f;
    if (!arrives) {
        // The whole way is covered in mMoveTime at an even speed: 300 units in 1 second at dt 0.02
        // is 6 units a step. The last stretch, shorter than one step, is closed by arriving.
        step = (destination - element.startPosition).length() / mMoveTime * dt;
        arrives = remaining < step;
    }
    if (!arrives) {
        QN::Vector2<float> direction = destination - position;
        direction.normalize();
        placeAt(element.node, position + direction * step);
        return;
    }
    restart(mEndMoveSoundNode);
    element.moving = 0;
    placeAt(element.node, destination);
    // Takes the select frame off again.
    element.node->rewindToBegin();
    element.startPosition = QN::Vector2<float>(-100.0f, -100.0f);
    slot = -1;
    // The old frame is read before it is replaced at the end, so that the add node can play from
    // one to the other. Going from 40 to 10 sets the third argument, going from 10 to 40 does not.
    const int32_t from = target.currentFrame;
    const int32_t to = target.elementsFrame[static_cast<size_t>(element.frameIndex)];
    if (target.addNode != nullptr) {
        target.addNode->setFrameRecursive(from);
        // A range of one frame would play the whole animation.
        if (from != to) target.addNode->playRange(from, to, from >= to, true);
    }
    // Set at once, though the add node may still be playing towards it, so isSolved can be true
    // before the picture has caught up.
    target.currentFrame = to;
}

bool ChainsMinigameViewExtension::isSolved() const {
    for (const Target& target : mTargets) {
        if (target.currentFrame != mCorrectFrame) return false;
    }
    return true;
}

void ChainsMinigameViewExtension::update(float dt) {
    for (Element& element : mElements) {
        if (element.node != nullptr) element.hitRect = hitRect(hitNode(element.node));
    }
    // Resting elements are put on their targets again on every update, so they follow target nodes
    // that move. Gliding ones are left out, or they would jump straight to their new target.
    for (const Target& target : mTargets) {
        if (target.element < 0 || target.node == nullptr) continue;
        Element& element = mElements[static_cast<size_t>(target.element)];
        if (element.moving == 0 && element.node != nullptr) placeAt(element.node, target.node->getWorldPosition());
    }
    // A slot can hold an element that is only selected and waiting for a partner, so moving is
    // tested as well.
    if (mFirst >= 0 && mElements[static_cast<size_t>(mFirst)].moving != 0) move(mFirst, dt);
    if (mSecond >= 0 && mElements[static_cast<size_t>(mSecond)].moving != 0) move(mSecond, dt);

    if (!isFinishing(isSolved())) return;
    // The first play of the finish node holds the player's input for the finish time too.
    const bool firstPlay = mFinishStarted == 0 && mFinishNode != nullptr && !mFinishNode->isPlaying();
    if (firstPlay) {
        if (TriggerWorld* world = TriggerWorld::get()) world->raiseLockTimer(mFinishTime);
    }
    updateFinish(dt, true);
    mFinishStarted = 1;
}

}  // namespace HOG
