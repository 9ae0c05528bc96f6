/*
 * Runs a puzzle of independent groups of toggle buttons. A click toggles at most one button in
 * each group, after which the whole group is compared with its correct list and, on a match,
 * blocked and marked solved. update polls isSolved and, once every group is done, runs one timer
 * that first starts the finish animation and later calls finish. Nodes and hit rectangles come
 * from onSceneActivated, so no click can land before it has run, while the on and solved flags
 * outlive it and are shown again on the next activation.
 */
#include "minigames/button_groups_minigame.h"

#include <algorithm>
#include <cmath>

#include "data_readers/xml_data_reader.h"
#include "game.h"
#include "game_state/trigger_world.h"
#include "scene/scene_node.h"

namespace HOG {

ButtonsMinigameViewExtension::ButtonsMinigameViewExtension() : MinigameViewExtension("ButtonsMinigameViewExtension") {}

void ButtonsMinigameViewExtension::readConfig(QN::XmlDataReader& reader) {
    reader.getKept("finishDelay", &mFinishDelay);
    reader.getKept("pressedFrame", &mPressedFrame);
    reader.getKept("blockedFrame", &mBlockedFrame);
    mGroups.clear();
    if (!reader.openTable("controlsGroup")) return;
    for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
        Group group;
        (*it).getKept("selectCount", &group.selectCount);
        if (!(*it).getString("finishAnim", &group.finishAnim)) group.finishAnim.clear();
        std::string correct;
        if ((*it).getString("correct", &correct)) group.correct = parseDigitList(correct);
        if (reader.openTable("buttons")) {
            for (QN::XmlDataReader::Iterator b = reader.begin(); b != reader.end(); ++b) {
                Button button;
                // The index is the button's place in its group, counted from 0, and is what the
                // correct list refers to. Unnamed buttons are stored too, so the ones after them
                // keep their numbers.
                button.index = static_cast<int32_t>(group.buttons.size());
                if (!(*b).getString(&button.nodeName)) button.nodeName.clear();
                group.buttons.push_back(button);
            }
            // The inner table is closed before the loop moves on, so the reader is back among the
            // groups.
            reader.closeTable();
        }
        mGroups.push_back(group);
    }
    reader.closeTable();
}

bool ButtonsMinigameViewExtension::isCorrect(const Group& group, int32_t index) {
    return std::find(group.correct.begin(), group.correct.end(), index) != group.correct.end();
}

// Both kinds of mistake fail. With correct buttons 0 and 2 out of three, having 0 alone on fails,
// 0, 1 and 2 together fail, and only 0 and 2 pass.
bool ButtonsMinigameViewExtension::isComplete(const Group& group) {
    // Indexes in the correct list that name no button are never on: they are left out.
    for (const Button& button : group.buttons) {
        if ((button.on != 0) != isCorrect(group, button.index)) return false;
    }
    return true;
}

// A finished puzzle counts as solved whatever its group flags say. With no groups at all, nothing
// is unsolved and the answer is true.
bool ButtonsMinigameViewExtension::isSolved() const {
    if (mFinished != 0) return true;
    for (const Group& group : mGroups) {
        if (group.solved == 0) return false;
    }
    return true;
}

void ButtonsMinigameViewExtension::onSceneActivated(SG::ISceneNode* /*root*/) {
    restFinishAndClickNodes();
    for (Group& group : mGroups) {
        group.finishAnimNode = group.finishAnim.empty() ? nullptr : findNode(group.finishAnim.c_str());
        if (group.finishAnimNode != nullptr) group.finishAnimNode->stop(true);
        for (Button& button : group.buttons) {
            // Nodes are looked up afresh on each activation, and a button without one is skipped
            // here and in the click test.
            button.node = button.nodeName.empty() ? nullptr : findNode(button.nodeName.c_str());
            SG::ISceneNode* node = button.node;
            if (node == nullptr) continue;
            if (button.on != 0) {
                node->setFrameRecursive(mPressedFrame);
                node->update(0.0f);
            } else {
                node->setTime(0.0f, true);
            }
            // Stopping keeps the frame shown. A finished puzzle shows its solution, stopped
            // first so that the loaded scene's play does not carry it past pressedFrame.
            node->stop(true);
            if (mFinished != 0 && isCorrect(group, button.index)) node->setFrameRecursive(mPressedFrame);
            button.rect = hitRect(node);
        }
        // A group solved earlier shows the end of its animation instead of playing it again.
        if (group.solved != 0 && group.finishAnimNode != nullptr) group.finishAnimNode->rewindToEnd();
    }
}

int32_t ButtonsMinigameViewExtension::onMouseClick(const InputSnapshot& input) {
    if (input.leftReleased == 0) return 0;
    const QN::Vector2<float> point(static_cast<float>(input.pointerX), static_cast<float>(input.pointerY));
    int32_t result = 0;
    // Every group is tested: one click may toggle a button in each of several groups.
    for (Group& group : mGroups) {
        Button* candidate = nullptr;
        // Also a limit on reach: a button whose centre is 2048 units or more away is not
        // considered.
        float best = 2048.0f;
        for (Button& button : group.buttons) {
            if (button.node == nullptr) continue;
            const float dx = (button.rect.left + button.rect.right) * 0.5f - point.x;
            const float dy = (button.rect.top + button.rect.bottom) * 0.5f - point.y;
            const float distance = std::sqrt(dx * dx + dy * dy);
            // For example, a centre 10.7 away is kept as 10, so a later button at 10.4 is passed
            // over and one at 9.9 takes its place.
            if (distance < best) {
                candidate = &button;
                // The best distance is kept in whole units, so a later button must be nearer
                // by the fraction that was cut off.
                best = std::trunc(distance);
            }
        }
        // Only the button with the nearest centre is tested against the pointer. A point inside a
        // wide button but nearer to a neighbour's centre toggles nothing unless the neighbour's
        // rectangle holds it too.
        if (candidate == nullptr || !candidate->rect.contains(point)) continue;
        toggle(group, *candidate);
        if (isComplete(group)) {
            // Blocking makes toggle return at once, so a solved group cannot be undone.
            for (Button& button : group.buttons) button.blocked = 1;
            group.solved = 1;
            if (group.finishAnimNode != nullptr) group.finishAnimNode->play(true);
        }
        result = 1;
    }
    return result;
}

// onCount changes together with the on flag and so equals the number of buttons on in the group.
void ButtonsMinigameViewExtension::toggle(Group& group, Button& button) {
    if (button.blocked != 0) return;
    playClickSound();
    if (button.on != 0) {
        button.on = 0;
        button.node->setFrameRecursive(0);
        --group.onCount;
    } else {
        button.on = 1;
        button.node->setFrameRecursive(mPressedFrame);
        ++group.onCount;
    }
}

void ButtonsMinigameViewExtension::update(float dt) {
    if (!isFinishing(isSolved()) || mFinished != 0) return;
    mFinishTimer += dt;
    // The timer starts at solving, not at the animation: with a delay of 2 the finish node starts
    // on the first frame whose total passes 2.
    if (mFinishTimer > mFinishDelay) {
        // On a skip, idle group animations are started while the finish has not begun, and sent to
        // their end once it has.
        if (mSkipRequested != 0) {
            for (Group& group : mGroups) {
                SG::ISceneNode* anim = group.finishAnimNode;
                if (anim == nullptr || anim->isPlaying()) continue;
                if (mFinishStarted == 0) {
                    anim->play(true);
                } else {
                    anim->rewindToEnd();
                }
            }
        }
        // The first pass starts the node and sets mFinishStarted. A later frame that finds it
        // stopped puts it, and the idle group animations, on their last frame.
        if (mFinishNode != nullptr && !mFinishNode->isPlaying()) {
            if (mFinishStarted == 0) {
                mFinishNode->play(true);
                mFinishStarted = 1;
                // Script tasks wait for the finish animation.
                if (TriggerWorld* world = TriggerWorld::get()) world->raiseLockTimer(mFinishTime);
            } else {
                mFinishNode->rewindToEnd();
                for (Group& group : mGroups) {
                    if (group.finishAnimNode != nullptr && !group.finishAnimNode->isPlaying()) {
                        group.finishAnimNode->rewindToEnd();
                    }
                }
            }
        }
    }
    // Reached even without a finish node, so the puzzle still ends on time. Setting mFinished
    // makes the next update return early, which keeps finish to a single call.
    if (mFinishTimer < mFinishTime) return;
    mFinished = 1;
    finish();
}

}  // namespace HOG
