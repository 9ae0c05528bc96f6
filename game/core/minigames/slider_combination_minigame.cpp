/*
 * Moves sliders notch by notch with pairs of buttons and ticks off each configured combination
 * once the sliders stand on its values. A press changes a slider's value at once and starts the
 * matching stretch of its animation; update accepts a combination only after the animations have
 * stopped. A combination once reached stays done, so the order in which they are set does not
 * matter, and the finish begins when none is left. Values and done marks are kept here rather than
 * in the scene nodes, so a new activation does not lose them.
 */
#include "minigames/slider_combination_minigame.h"

#include <algorithm>
#include <cstdint>

#include "data_readers/xml_data_reader.h"
#include "game.h"
#include "scene/scene_node.h"

namespace HOG {

CombSliderMinigameViewExtension::CombSliderMinigameViewExtension()
    : MinigameViewExtension("CombSliderMinigameViewExtension") {}

void CombSliderMinigameViewExtension::readConfig(QN::XmlDataReader& reader) {
    // Set again before reading, so that a frame from an earlier configuration does not linger.
    mPressedButtonFrame = 5;
    reader.getKept("pressedButtonFrame", &mPressedButtonFrame);
    mSliders.clear();
    if (reader.openTable("sliders")) {
        for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
            Slider slider;
            reader.getString("fbutton", &slider.forwardName);
            reader.getString("sbutton", &slider.backName);
            reader.getString("sliderNode", &slider.sliderName);
            reader.getKept("startID", &slider.value);
            reader.getKept("maxID", &slider.maxID);
            reader.getKept("frameStep", &slider.frameStep);
            mSliders.push_back(slider);
        }
        reader.closeTable();
    }
    mCombinations.clear();
    if (reader.openTable("combinations")) {
        for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
            Combination combination;
            reader.getString("finish", &combination.finishName);
            // The numbers follow the order of the sliders table, since matches compares them by
            // index: the first belongs to the first slider.
            combination.values = readValueList<int32_t>(reader, "values");
            mCombinations.push_back(combination);
        }
        reader.closeTable();
    }
}

void CombSliderMinigameViewExtension::onSceneActivated(SG::ISceneNode* /*root*/) {
    if (mFinishNode != nullptr) {
        if (!mFinishNode->isEnabled()) mFinishNode->setEnabled(true);
        mFinishNode->stop(true);
    }
    // A missing node is logged and left out: its button is never hit, its slider never moves.
    for (Slider& slider : mSliders) {
        slider.forwardNode = findNode(slider.forwardName.c_str());
        slider.backNode = findNode(slider.backName.c_str());
        // Hit areas are taken at activation only, so they stay where the buttons stood at that
        // moment.
        if (slider.forwardNode != nullptr) {
            slider.forwardNode->stop(true);
            slider.forwardRect = hitRect(slider.forwardNode);
        }
        if (slider.backNode != nullptr) {
            slider.backNode->stop(true);
            slider.backRect = hitRect(slider.backNode);
        }
        slider.sliderNode = findNode(slider.sliderName.c_str());
        if (slider.sliderNode != nullptr) {
            slider.sliderNode->stop(true);
            // Activation does not reset the value, so the node is put on the frame for where the
            // slider was left.
            slider.sliderNode->setFrameRecursive(frameOf(slider.value, slider.frameStep));
        }
    }
    for (Combination& combination : mCombinations) {
        combination.finishNode = findNode(combination.finishName.c_str());
        if (combination.finishNode != nullptr) combination.finishNode->stop(true);
    }
}

int32_t CombSliderMinigameViewExtension::onMouseClick(const InputSnapshot& input) {
    const QN::Vector2<float> point(static_cast<float>(input.pointerX), static_cast<float>(input.pointerY));
    if (input.leftPressed != 0) {
        for (Slider& slider : mSliders) {
            if (slider.forwardNode != nullptr && slider.forwardRect.contains(point)) {
                // The press is taken even when the slider is at its end and cannot move;
                // mButtonHeld makes the matching release count as the puzzle's too.
                forward(slider);
                mButtonHeld = 1;
                return 1;
            }
            if (slider.backNode != nullptr && slider.backRect.contains(point)) {
                back(slider);
                mButtonHeld = 1;
                return 1;
            }
        }
    }
    if (input.leftReleased == 0) return 0;
    // Which button was pressed is not remembered, so each one goes back to frame 0.
    for (Slider& slider : mSliders) {
        for (SG::ISceneNode* button : {slider.forwardNode, slider.backNode}) {
            if (button != nullptr) button->setFrameRecursive(0);
        }
    }
    // Only the release of a press on a button is the puzzle's: any other goes on to the
    // view's triggers, or the way back could never be clicked.
    const int32_t result = mButtonHeld;
    mButtonHeld = 0;
    return result;
}

// Without a slider node neither the value nor the button's frame changes. With one, the button
// shows as pressed even at the top end, where no notch is left to play.
void CombSliderMinigameViewExtension::forward(Slider& slider) {
    if (slider.sliderNode == nullptr) return;
    if (slider.forwardNode != nullptr) slider.forwardNode->setFrameRecursive(mPressedButtonFrame);
    const int32_t old = slider.value;
    // With maxID 5 a value of 4 becomes 5, while 5 stays 5 and returns below without any playback.
    slider.value = slider.value < slider.maxID ? slider.value + 1 : slider.maxID;
    if (slider.value == old) return;
    // A press during an earlier notch's playback is not held back: the node jumps to the start of
    // the new notch, so the picture keeps up with the value.
    slider.sliderNode->setFrame(frameOf(old, slider.frameStep));
    playFrames(slider.sliderNode, frameOf(old, slider.frameStep), frameOf(slider.value, slider.frameStep), false);
}

// The mirror of forward, stopping at 0. From 3 to 2 it hands playFrames the same stretch that
// forward uses from 2 to 3, the lower value first, with only the last argument changed.
void CombSliderMinigameViewExtension::back(Slider& slider) {
    if (slider.sliderNode == nullptr) return;
    if (slider.backNode != nullptr) slider.backNode->setFrameRecursive(mPressedButtonFrame);
    const int32_t old = slider.value;
    slider.value = slider.value > 0 ? slider.value - 1 : 0;
    if (slider.value == old) return;
    slider.sliderNode->setFrame(frameOf(slider.value, slider.frameStep));
    playFrames(slider.sliderNode, frameOf(slider.value, slider.frameStep), frameOf(old, slider.frameStep), true);
}

// True when the sliders rest on the combination's values. With no sliders any combination matches.
// A list shorter than the sliders fails, which also keeps values[i] in range, and surplus numbers
// are ignored.
bool CombSliderMinigameViewExtension::matches(const Combination& combination) const {
    if (mSliders.empty()) return true;
    if (combination.values.size() < mSliders.size()) return false;
    for (size_t i = 0; i < mSliders.size(); ++i) {
        const Slider& slider = mSliders[i];
        // A right value does not count while its slider is still playing. A slider without a node
        // skips this test, but its value must still agree, and the buttons cannot change it.
        if (slider.sliderNode != nullptr && slider.sliderNode->isPlaying()) return false;
        if (slider.value != combination.values[i]) return false;
    }
    return true;
}

void CombSliderMinigameViewExtension::update(float dt) {
    // Stays true when there are no combinations. The loop tests each one not yet done even after
    // another has failed, since any of them may be reached in this frame.
    bool solved = true;
    for (Combination& combination : mCombinations) {
        if (combination.done == 0 && matches(combination)) {
            combination.done = 1;
            if (combination.finishNode != nullptr) combination.finishNode->play(true);
        }
        solved = solved && combination.done != 0;
    }
    // update does not clear done, so solved remains true even if a slider is moved during the
    // finish.
    if (!isFinishing(solved)) return;
    playOrHoldFinishNode();
    mFinishStarted = 1;
    advanceFinishTimer(dt);
}

}  // namespace HOG
