// The gallery's paired sliders and sliding tiles, played through the real application by
// mouse: each is solved as its room's description tells, shows its finish lamp, runs its
// finished handler once, and is still solved when the player comes back through its door.
#include <gtest/gtest.h>

#include <initializer_list>

#include "demo_play.h"

namespace {

// The finish lamps' middle and colour, as content/world/demo_world.txt places them.
constexpr int kDoneX = 1060, kDoneY = 310;
constexpr int kDone[3] = {0x60, 0xF0, 0x80};

// The rails' right buttons (x 840..900) on the upper and lower rail, and a point of the
// upper rail the knobs never cover, its colour 90c0f0 once it shines.
constexpr int kRightX = 870;
constexpr int kUpperY = 210, kLowerY = 330;
constexpr int kRailX = 600;
constexpr int kRail[3] = {0x90, 0xC0, 0xF0};

// The tiles' ring: top left, top right, bottom right, bottom left; the red tile's colour.
constexpr int kSpotX[4] = {450, 750, 750, 450};
constexpr int kSpotY[4] = {220, 220, 440, 440};
constexpr int kRed[3] = {0xE0, 0x50, 0x40};

class DemoGalleryRailsTilesTest : public testsupport::DemoPlayTest {
protected:
    // Clicks far enough apart in frames that two on one place are never a double-click,
    // and a gauge or a tile has come to rest before the next.
    void clickApart(int x, int y) {
        click(x, y);
        for (int i = 0; i < 40; ++i) frame(x, y, false);
    }
    bool doneLampLit() { return rgbNear(scenePixel(kDoneX, kDoneY), kDone, 12); }
};

TEST_F(DemoGalleryRailsTilesTest, RailsAreSolvedByMouse) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    enterGalleryPuzzle("rails");
    ASSERT_FALSE(HasFatalFailure());
    rest();
    EXPECT_FALSE(doneLampLit());
    EXPECT_FALSE(rgbNear(scenePixel(kRailX, kUpperY), kRail, 12));
    // The lower knob two steps right, then the upper one step.
    for (int i = 0; i < 2; ++i) clickApart(kRightX, kLowerY);
    EXPECT_EQ(puzzleFinishes("rails"), 0);
    clickApart(kRightX, kUpperY);
    ASSERT_TRUE(playUntil([&] { return puzzleFinishes("rails") == 1; }, 600));
    rest();
    EXPECT_TRUE(doneLampLit()) << std::hex << scenePixel(kDoneX, kDoneY);
    EXPECT_TRUE(rgbNear(scenePixel(kRailX, kUpperY), kRail, 12)) << std::hex << scenePixel(kRailX, kUpperY);
    // Out through the way back and in again: still solved, and no second finish.
    seeGalleryPuzzleStaySolved("rails", 0x60f080, kDoneX, kDoneY, -1, -1, 12);
}

TEST_F(DemoGalleryRailsTilesTest, TilesAreSolvedByMouse) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    enterGalleryPuzzle("tiles");
    ASSERT_FALSE(HasFatalFailure());
    rest();
    EXPECT_FALSE(doneLampLit());
    EXPECT_FALSE(rgbNear(scenePixel(kSpotX[0], kSpotY[0]), kRed, 12));
    // Bottom right, top right, top left: each slides on to the empty spot beside it.
    for (int spot : {2, 1, 0}) clickApart(kSpotX[spot], kSpotY[spot]);
    EXPECT_EQ(puzzleFinishes("tiles"), 0);
    clickApart(kSpotX[3], kSpotY[3]);
    ASSERT_TRUE(playUntil([&] { return puzzleFinishes("tiles") == 1; }, 600));
    rest();
    EXPECT_TRUE(doneLampLit()) << std::hex << scenePixel(kDoneX, kDoneY);
    EXPECT_TRUE(rgbNear(scenePixel(kSpotX[0], kSpotY[0]), kRed, 12)) << std::hex << scenePixel(kSpotX[0], kSpotY[0]);
    // Out through the way back and in again: still solved, and no second finish.
    seeGalleryPuzzleStaySolved("tiles", 0x60f080, kDoneX, kDoneY, -1, -1, 12);
}

}  // namespace
