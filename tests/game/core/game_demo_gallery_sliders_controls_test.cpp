// The gallery's sliders and staged controls, played through the real application by mouse:
// each is solved as its briefing tells, shows its finish lamp, runs its finished handler
// once, and is still solved when the player comes back through its door.
#include <gtest/gtest.h>

#include <initializer_list>

#include "demo_play.h"

namespace {

// The finish lamps' middle and colour, as content/world/demo_world.txt places them.
constexpr int kDoneX = 1030, kDoneY = 450;
constexpr int kDone[3] = {0x60, 0xF0, 0x80};

// The sliders' buttons: above and below the sliders at x 420, 620, 820.
constexpr int kSliderX[3] = {450, 650, 850};
constexpr int kUpY = 180, kDownY = 470;
// The wheel's middle and the two levers' tops.
constexpr int kWheelX = 360, kWheelY = 260;
constexpr int kLeverX[2] = {630, 830};
constexpr int kLeverY = 210;

class DemoGallerySlidersControlsTest : public testsupport::DemoPlayTest {
protected:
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
    bool doneLampLit() { return rgbNear(scenePixel(kDoneX, kDoneY), kDone, 12); }
    // Out through the way back and in again: still solved, and no second finish.
    void comeBackTo(const char* puzzle) {
        leaveForTheGallery();
        ASSERT_FALSE(HasFatalFailure());
        enterGalleryPuzzle(puzzle);
        ASSERT_FALSE(HasFatalFailure());
        rest();
        EXPECT_TRUE(doneLampLit()) << std::hex << scenePixel(kDoneX, kDoneY);
        EXPECT_EQ(puzzleFinishes(puzzle), 1);
        leaveForTheGallery();
    }
};

TEST_F(DemoGallerySlidersControlsTest, SlidersAndControlsAreSolvedByMouse) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());

    enterGalleryPuzzle("sliders");
    ASSERT_FALSE(HasFatalFailure());
    rest();
    EXPECT_FALSE(doneLampLit());
    // First 2, 0, 3 ...
    for (int i = 0; i < 2; ++i) clickApart(kSliderX[0], kUpY);
    for (int i = 0; i < 3; ++i) clickApart(kSliderX[2], kUpY);
    // ... then 1, 3, 1.
    clickApart(kSliderX[0], kDownY);
    for (int i = 0; i < 3; ++i) clickApart(kSliderX[1], kUpY);
    EXPECT_EQ(puzzleFinishes("sliders"), 0);
    for (int i = 0; i < 2; ++i) clickApart(kSliderX[2], kDownY);
    ASSERT_TRUE(playUntil([&] { return puzzleFinishes("sliders") == 1; }, 600));
    rest();
    EXPECT_TRUE(doneLampLit()) << std::hex << scenePixel(kDoneX, kDoneY);
    comeBackTo("sliders");
    ASSERT_FALSE(HasFatalFailure());

    enterGalleryPuzzle("controls");
    ASSERT_FALSE(HasFatalFailure());
    rest();
    EXPECT_FALSE(doneLampLit());
    for (int i = 0; i < 2; ++i) clickControl(kWheelX, kWheelY);
    clickControl(kLeverX[0], kLeverY);
    clickControl(kLeverX[1], kLeverY);
    EXPECT_EQ(puzzleFinishes("controls"), 0);
    clickControl(kLeverX[1], kLeverY);
    ASSERT_TRUE(playUntil([&] { return puzzleFinishes("controls") == 1; }, 600));
    rest();
    EXPECT_TRUE(doneLampLit()) << std::hex << scenePixel(kDoneX, kDoneY);
    comeBackTo("controls");
}

}  // namespace
