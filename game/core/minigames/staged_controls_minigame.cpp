/*
 * Runs a lock whose controls each step through a cycle of animation stages. readConfig cuts each
 * control's frame list into stages and marks the correct one, and onSceneActivated finds the nodes
 * and orders them for hit tests. A click only raises a control's pending count; update turns it
 * into a step once the node is idle, then checks the groups and finally the whole lock. A
 * control's current names the stage it is in or already moving to, so code that needs it at rest
 * must also ask the node whether it is playing.
 */
#include "minigames/staged_controls_minigame.h"

#include <algorithm>
#include <cmath>

#include "data_readers/xml_data_reader.h"
#include "foundation/random.h"
#include "game.h"
#include "game_state/base_area_trigger.h"
#include "game_state/view.h"
#include "scene/scene_node.h"

namespace HOG {

KeyMinigameViewExtension::KeyMinigameViewExtension() : MinigameViewExtension("KeyMinigameViewExtension") {}

void KeyMinigameViewExtension::readConfig(QN::XmlDataReader& reader) {
    // This puzzle keeps shorter finish names than the others.
    mFinishName[kShortNameSize - 1] = '\0';
    mViewPosition = mView != nullptr ? mView->getPosition() : QN::Vector2<float>(0.0f, 0.0f);
    std::string text;
    reader.getString("correct", &text);
    const std::vector<int32_t> correct = parseDigitList(text);
    mControls.clear();
    if (reader.openTable("controls")) {
        for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
            Control control;
            reader.getString("animNode", &text);
            copyFixedText(control.nodeName, sizeof(control.nodeName), text.c_str());
            reader.getString("controlType", &text);
            control.rectangular = text == "circle" ? 0 : 1;
            reader.getRect("actionArea", &control.actionArea);
            // The file gives areas and centres relative to the view, while clicks are compared in
            // the pointer's coordinates, so both are shifted by the view's position as it is at
            // loading.
            control.actionArea.left += mViewPosition.x;
            control.actionArea.right += mViewPosition.x;
            control.actionArea.top += mViewPosition.y;
            control.actionArea.bottom += mViewPosition.y;
            reader.getVector2("actionCenter", &control.actionCenter);
            control.actionCenter =
                QN::Vector2<float>(control.actionCenter.x + mViewPosition.x, control.actionCenter.y + mViewPosition.y);
            reader.getFloat("actionRadius", &control.actionRadius);
            std::vector<float> frames = readValueList<float>(reader, "stages");
            // Frames become whole frame numbers: anything the file gives is kept in range.
            for (float& frame : frames) frame = frameInReach(frame);
            // The last frame number only closes the stage before it.
            const int32_t index = static_cast<int32_t>(mControls.size());
            // Frames 0, 10, 20, 30 give three stages: 0 to 10, 10 to 20 and 20 to 30. Writing the
            // test as k + 1 keeps an empty list from wrapping the unsigned size; fewer than two
            // frames give no stage.
            for (size_t k = 0; k + 1 < frames.size(); ++k) {
                Stage stage;
                stage.startFrame = frames[k];
                stage.length = frames[k + 1] - frames[k];
                // The list holds one stage number for each control, in file order: 2, 0, 1 makes
                // stage 2 correct for the first control and stage 0 for the second. A control
                // beyond the list's end has no correct stage.
                stage.correct =
                    index < static_cast<int32_t>(correct.size()) && correct[index] == static_cast<int32_t>(k);
                control.stages.push_back(stage);
            }
            int32_t start = 0;
            if (!reader.getInt("startValue", &start)) {
                const int32_t count = static_cast<int32_t>(control.stages.size());
                start = static_cast<int32_t>(std::floor(QN::randomUnit() * static_cast<float>(count)));
                // Keeps the pick on the last stage should the random number be exactly 1. With no
                // stages it gives -1, which the clamp below turns into 0.
                if (start >= count) start = count - 1;
            }
            // A stage the control lacks would be read out of range.
            const int32_t count = static_cast<int32_t>(control.stages.size());
            control.current = count > 0 ? std::min(std::max(start, 0), count - 1) : 0;
            mControls.push_back(control);
        }
        reader.closeTable();
    }
    mAnims.clear();
    if (reader.openTable("anims")) {
        for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
            Anim anim;
            reader.getString("animName", &anim.name);
            anim.slots = readValueList<int32_t>(reader, "slots");
            mAnims.push_back(anim);
        }
        reader.closeTable();
    }
}

void KeyMinigameViewExtension::onSceneActivated(SG::ISceneNode* root) {
    if (mFinishNode != nullptr) {
        if (!mFinishNode->isEnabled()) mFinishNode->setEnabled(true);
        mFinishNode->stop(true);
    }
    if (mClickSoundNode != nullptr) mClickSoundNode->stop(true);
    for (Control& control : mControls) {
        control.node = findNode(control.nodeName);
        if (control.node != nullptr) control.node->stop(true);
    }
    for (Anim& anim : mAnims) {
        anim.node = root->findChild(anim.name);
        if (anim.node != nullptr) anim.node->stop(true);
    }
    sortHitOrder();
}

void KeyMinigameViewExtension::sortHitOrder() {
    mHitOrder.clear();
    for (size_t i = 0; i < mControls.size(); ++i) {
        if (mControls[i].node != nullptr) mHitOrder.push_back(i);
    }
    // Depths 3, 1, 1 give the order 1, 2, 0, so the lowest posZ is asked first. Controls without a
    // node were left out above, which lets this comparison and onMouseClick use the node
    // unchecked.
    std::stable_sort(mHitOrder.begin(), mHitOrder.end(), [this](size_t a, size_t b) {
        return mControls[a].node->getPosZ() < mControls[b].node->getPosZ();
    });
}

bool KeyMinigameViewExtension::isHit(const Control& control, const QN::Vector2<float>& point) {
    if (control.rectangular != 0) return control.actionArea.contains(point);
    const float dx = point.x - control.actionCenter.x;
    const float dy = point.y - control.actionCenter.y;
    // The edge itself is outside, so a radius of 0 can never be hit.
    return std::sqrt(dx * dx + dy * dy) < control.actionRadius;
}

int32_t KeyMinigameViewExtension::onMouseClick(const InputSnapshot& input) {
    if (input.leftReleased == 0) return 0;
    // The nodes' depths may have moved since the view was entered.
    sortHitOrder();
    const QN::Vector2<float> point(static_cast<float>(input.pointerX), static_cast<float>(input.pointerY));
    for (size_t index : mHitOrder) {
        Control& control = mControls[index];
        // A locked control does not block the click: one further on in the order may still take
        // it.
        if (control.locked != 0 || !isHit(control, point)) continue;
        playClickSound();
        // A click during a step is taken, with its sound, but adds no further step. Several clicks
        // on an idle control before the next update do add up.
        if (!control.node->isPlaying()) ++control.pending;
        return 1;
    }
    return 0;
}

// Needs a node and at least one stage; update checks both. From stage 0 of the example frames 0,
// 10, 20, 30 it plays 0 to 10 and sets current to 1 at once, while the animation still runs.
void KeyMinigameViewExtension::advance(Control& control) {
    const Stage& stage = control.stages[static_cast<size_t>(control.current)];
    const int32_t start = static_cast<int32_t>(stage.startFrame);
    control.node->setFrameRecursive(start);
    playFrames(control.node, start, static_cast<int32_t>(stage.startFrame + stage.length), false);
    control.current = control.current + 1 < static_cast<int32_t>(control.stages.size()) ? control.current + 1 : 0;
}

bool KeyMinigameViewExtension::atCorrectStage(const Control& control) {
    return !control.stages.empty() && control.stages[static_cast<size_t>(control.current)].correct != 0;
}

void KeyMinigameViewExtension::update(float dt) {
    for (Control& control : mControls) {
        if (control.node == nullptr || control.node->isPlaying() || control.stages.empty()) continue;
        // An idle control is held on its stage's first frame. This also closes the cycle: after
        // the last stage has played to its closing frame, current is 0 and the node jumps back to
        // the first stage's start.
        control.node->setFrameRecursive(
            static_cast<int32_t>(control.stages[static_cast<size_t>(control.current)].startFrame));
        if (control.pending > 0) {
            advance(control);
            --control.pending;
        }
    }
    for (Anim& anim : mAnims) {
        bool correct = true;
        for (int32_t slot : anim.slots) {
            if (slot >= 0 && slot < static_cast<int32_t>(mControls.size())) {
                // The stage alone counts here, so a group can start its animation while its last
                // control is still turning. Slots outside the control list are passed over.
                correct = correct && atCorrectStage(mControls[static_cast<size_t>(slot)]);
            }
        }
        if (!correct || anim.node == nullptr || anim.node->isPlaying()) continue;
        anim.node->play(true);
        for (int32_t slot : anim.slots) {
            if (slot >= 0 && slot < static_cast<int32_t>(mControls.size()))
                mControls[static_cast<size_t>(slot)].locked = 1;
        }
    }
    bool solved = mFinished != 0;
    if (!solved) {
        solved = std::all_of(mControls.begin(), mControls.end(), [](const Control& control) {
            // Stricter than the group test: a control with a node must also have stopped, so the
            // finish waits for the last step to play out.
            return atCorrectStage(control) && (control.node == nullptr || !control.node->isPlaying());
        });
    }
    if (solved) {
        for (Control& control : mControls) control.locked = 1;
    }
    if (!isFinishing(solved)) return;
    // Until finish is called the finish node starts again on every such frame.
    if (mFinishNode != nullptr) {
        if (mFinished != 0) {
            mFinishNode->rewindToEnd();
        } else {
            mFinishNode->play(true);
        }
    }
    advanceFinishTimer(dt);
}

}  // namespace HOG
