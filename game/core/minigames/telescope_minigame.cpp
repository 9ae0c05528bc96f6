/*
 * Lets the player drag a node within fixed bounds and, on release, measures its distance to the
 * current target. readConfig loads the targets, and onActivate then finds the nodes and sets
 * mCurrent to the first open target. A release in position goes through complete(), which marks
 * the target done and moves mCurrent on, or sets mAllDone when none is left. update waits for that
 * flag to run the finish. mCurrent is -1 when no target is open, so it is checked before it is
 * used as an index.
 */
#include "minigames/telescope_minigame.h"

#include <algorithm>

#include "data_readers/xml_data_reader.h"
#include "game.h"
#include "game_state/base_area_trigger.h"
#include "scene/scene_node.h"

namespace HOG {

TelescopeMinigameViewExtension::TelescopeMinigameViewExtension()
    : MinigameViewExtension("TelescopeMinigameViewExtension") {}

void TelescopeMinigameViewExtension::readConfig(QN::XmlDataReader& reader) {
    std::string text;
    if (!reader.getString("changeCombAnim", &text)) text.clear();
    copyFixedText(mChangeAnimName, sizeof(mChangeAnimName), text.c_str());
    // Without the clear, a missing name would take over the text read for the previous one.
    if (!reader.getString("moveNode", &text)) text.clear();
    copyFixedText(mMoveNodeName, sizeof(mMoveNodeName), text.c_str());
    reader.getFloat("accuracy", &mAccuracy);
    reader.getVector2("inputCircleCenter", &mInputCircleCenter);
    reader.getFloat("inputCircleRadius", &mInputCircleRadius);
    mCombinations.clear();
    if (reader.openTable("combinations")) {
        for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
            Combination combination;
            reader.getVector2("correctPosition", &combination.correctPosition);
            reader.getInt("startframe", &combination.startFrame);
            reader.getInt("endframe", &combination.endFrame);
            reader.getString("finishAnim", &combination.finishName);
            mCombinations.push_back(combination);
        }
        reader.closeTable();
    }
}

void TelescopeMinigameViewExtension::onActivate() {
    SG::ISceneNode* root = getSceneRoot();
    if (root == nullptr) return;
    // An empty name gives null, so the nodes are optional and each use checks for them.
    auto lookUp = [root](const char* name) {
        SG::ISceneNode* node = name[0] != '\0' ? root->findChild(name) : nullptr;
        if (node != nullptr) node->stop(true);
        return node;
    };
    mFinishNode = lookUp(mFinishName);
    mChangeAnimNode = lookUp(mChangeAnimName);
    mMoveNode = lookUp(mMoveNodeName);
    // Combinations done before stay done: the first open one is the one to look for.
    mCurrent = -1;
    for (size_t i = 0; i < mCombinations.size(); ++i) {
        Combination& combination = mCombinations[i];
        combination.finishNode = lookUp(combination.finishName.c_str());
        // Comes after lookUp, which has just stopped the node; a target reached earlier shows the
        // end of its animation again.
        if (combination.done != 0 && combination.finishNode != nullptr) combination.finishNode->rewindToEnd();
        if (mCurrent < 0 && combination.done == 0) mCurrent = static_cast<int32_t>(i);
    }
    if (mChangeAnimNode != nullptr && mLastCompleted >= 0) {
        mChangeAnimNode->setFrameRecursive(mCombinations[static_cast<size_t>(mLastCompleted)].endFrame);
    }
}

// True without a move node, so that any release completes the current target, and true without a
// current target, so that complete() can set mAllDone. The limit is inclusive: with accuracy 10
// and a target at 100, 50, a node at 106, 58 is exactly 10 away and counts.
bool TelescopeMinigameViewExtension::isInPosition() const {
    if (mMoveNode == nullptr || mCurrent < 0) return true;
    const QN::Vector2<float> at = mMoveNode->getWorldPosition();
    return QN::Vector2<float>::distance(at, mCombinations[static_cast<size_t>(mCurrent)].correctPosition) <= mAccuracy;
}

// Searches for the next target from the start of the list, so the lowest open index is chosen.
// With an empty list it only sets mAllDone.
void TelescopeMinigameViewExtension::complete() {
    const int32_t completed = mCurrent;
    if (completed >= 0) {
        Combination& combination = mCombinations[static_cast<size_t>(completed)];
        if (combination.finishNode != nullptr) combination.finishNode->play(true);
        combination.done = 1;
        mLastCompleted = completed;
    }
    mCurrent = -1;
    for (size_t i = 0; i < mCombinations.size(); ++i) {
        if (mCombinations[i].done != 0) continue;
        mCurrent = static_cast<int32_t>(i);
        break;
    }
    // Returns before the change animation, which therefore plays only when another target follows.
    // mLastCompleted is already set, so a later onActivate still shows the last target's end
    // frame.
    if (mCurrent < 0) {
        mAllDone = 1;
        return;
    }
    if (mChangeAnimNode == nullptr || completed < 0) return;
    const Combination& done = mCombinations[static_cast<size_t>(completed)];
    mChangeAnimNode->setFrame(done.startFrame);
    playFrames(mChangeAnimNode, done.startFrame, done.endFrame, false);
}

void TelescopeMinigameViewExtension::update(float dt) {
    if (!isFinishing(mAllDone != 0)) return;
    playOrHoldFinishNode();
    // Set even without a finish node: from now on the telescope takes no input.
    mFinishStarted = 1;
    advanceFinishTimer(dt);
}

// A press stores the pointer and each held frame moves the node by the pointer's change since the
// last call, so the node does not jump to the pointer.
int32_t TelescopeMinigameViewExtension::onMouseClick(const InputSnapshot& input) {
    const bool button = input.leftPressed != 0 || input.leftDown != 0 || input.leftReleased != 0;
    if (mFinishStarted != 0) return button ? 1 : 0;
    const QN::Vector2<float> pointer(static_cast<float>(input.pointerX), static_cast<float>(input.pointerY));
    if (input.leftPressed != 0) mLastPointer = pointer;
    if (input.leftDown != 0) {
        if (mMoveNode != nullptr) {
            QN::Vector2<float> at = mMoveNode->getWorldPosition() + (pointer - mLastPointer);
            // Only the node is clamped, not the stored pointer. From x 1940 a move of 20 stops at
            // 1949, and a following move of -5 gives 1944 at once, with no overshoot to undo
            // first.
            at.x = std::min(kMaxX, std::max(kMinX, at.x));
            at.y = std::min(kMaxY, std::max(kMinY, at.y));
            mMoveNode->setWorldPosition(at);
        }
        mLastPointer = pointer;
    }
    if (input.leftReleased == 0) return button ? 1 : 0;
    // Tested on every release, dragged or not, so a plain click completes a target that is already
    // in position.
    const bool completes = isInPosition();
    if (completes) complete();
    // A drag or a completed target is the telescope's; a plain click that reaches nothing
    // goes on to the view's triggers, or the way back could never be taken.
    const bool dragged = input.pointerX != input.pressX || input.pointerY != input.pressY;
    // Only the press and release points are compared: a drag that ends exactly where it began
    // counts as a plain click.
    return completes || dragged ? 1 : 0;
}

}  // namespace HOG
