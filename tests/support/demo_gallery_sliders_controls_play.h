#pragma once

// The gallery's sliders and staged controls solved by mouse, for their own play test and for
// a run through the whole game: the rooms' places, the finish lamp and one solving sequence
// for each puzzle.

#include <gtest/gtest.h>

#include <initializer_list>
#include <ios>

#include "demo_play.h"

namespace testsupport {

class GallerySlidersControlsPlay : public virtual DemoPlayTest {
protected:
    // The finish lamps' middle and colour, as content/world/demo_world.txt places them.
    static constexpr int kFinishLampX = 1030, kFinishLampY = 450;
    static constexpr int kFinishLamp[3] = {0x60, 0xF0, 0x80};

    // The sliders' buttons: above and below the sliders at x 420, 620, 820.
    static constexpr int kSliderX[3] = {450, 650, 850};
    static constexpr int kUpY = 180, kDownY = 470;
    // The wheel's middle and the two levers' tops.
    static constexpr int kWheelX = 360, kWheelY = 260;
    static constexpr int kLeverX[2] = {630, 830};
    static constexpr int kLeverY = 210;

    // Clicks far enough apart in frames that two on one place are never a double-click.
    void clickApart(int x, int y) {
        click(x, y);
        for (int i = 0; i < 24; ++i) frame(x, y, false);
    }
    // A click on a control, then frames until every control rests again.
    void clickControl(int x, int y) {
        click(x, y);
        ASSERT_TRUE(playUntilAt(x, y, [&] {
            for (const char* name : {"controls_wheel", "controls_lever_1", "controls_lever_2"}) {
                if (node(name) == nullptr || node(name)->isPlaying()) return false;
            }
            return true;
        }));
        for (int i = 0; i < 24; ++i) frame(x, y, false);
    }
    bool finishLampLit() { return rgbNear(scenePixel(kFinishLampX, kFinishLampY), kFinishLamp, 12); }

    // Into the sliders, set to both of its combinations in turn.
    void playSliders() {
        enterGalleryPuzzle("sliders");
        ASSERT_FALSE(HasFatalFailure());
        rest();
        EXPECT_FALSE(finishLampLit());
        // First 2, 0, 3 ...
        for (int i = 0; i < 2; ++i) clickApart(kSliderX[0], kUpY);
        for (int i = 0; i < 3; ++i) clickApart(kSliderX[2], kUpY);
        // ... then 1, 3, 1.
        clickApart(kSliderX[0], kDownY);
        for (int i = 0; i < 3; ++i) clickApart(kSliderX[1], kUpY);
        EXPECT_EQ(puzzleFinishes("sliders"), 0);
        for (int i = 0; i < 2; ++i) clickApart(kSliderX[2], kDownY);
        seePuzzleFinished("sliders", kFinishLampX, kFinishLampY, [&] { return finishLampLit(); }, 600);
    }

    // Into the controls: the wheel turned twice, the left lever pulled, the right one twice.
    void playControls() {
        enterGalleryPuzzle("controls");
        ASSERT_FALSE(HasFatalFailure());
        rest();
        EXPECT_FALSE(finishLampLit());
        for (int i = 0; i < 2; ++i) clickControl(kWheelX, kWheelY);
        clickControl(kLeverX[0], kLeverY);
        clickControl(kLeverX[1], kLeverY);
        EXPECT_EQ(puzzleFinishes("controls"), 0);
        clickControl(kLeverX[1], kLeverY);
        seePuzzleFinished("controls", kFinishLampX, kFinishLampY, [&] { return finishLampLit(); }, 600);
    }
};

}  // namespace testsupport
