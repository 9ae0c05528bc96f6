// The gallery's cycling buttons and telescope, played through the real application by
// mouse: the buttons are clicked to their two combinations, the sky is dragged to bring its
// two stars into the sight; each shows its finish plate, runs its finished handler once and
// is still solved when the player comes back through its door.
#include <gtest/gtest.h>

#include "demo_play.h"
#include "minigames/telescope_minigame.h"

namespace {

// The finish plates' colour, f0e060, and a point inside each.
constexpr int kPlate[3] = {0xf0, 0xe0, 0x60};
constexpr int kCyclesPlateX = 683, kCyclesPlateY = 450;
constexpr int kTelescopePlateX = 683, kTelescopePlateY = 470;
// The buttons' middles (x 433 + 200 i, y 200, 100 x 100).
constexpr int kButtonX[3] = {483, 683, 883};
constexpr int kButtonY = 250;
// The sight's middle, and the stars' middles where the sky starts.
constexpr int kSightX = 683, kSightY = 320;
constexpr int kStar1X = 470, kStar1Y = 220;

class DemoGalleryCyclesTelescopeTest : public testsupport::DemoPlayTest {
protected:
    // A click, then frames enough for the button's turn and for no double-click.
    void clickApart(int x, int y) {
        click(x, y);
        for (int i = 0; i < 24; ++i) frame(x, y, false);
    }
    // Pressed at (x0, y0), carried with the button held, let go at (x1, y1).
    void dragAlong(int x0, int y0, int x1, int y1, int steps = 12) {
        frame(x0, y0, true);
        for (int i = 1; i <= steps; ++i) frame(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, true);
        frame(x1, y1, false);
        for (int i = 0; i < 24; ++i) frame(x1, y1, false);
    }
    bool plateLit(int x, int y) { return rgbNear(scenePixel(x, y), kPlate, 24); }
    // Seen lit, out through the way back and in again: still solved, no second finish.
    void seeSolvedAndComeBack(const char* puzzle, int plateX, int plateY) {
        ASSERT_TRUE(playUntil([&] { return puzzleFinishes(puzzle) == 1; }, 600)) << puzzle << " never finished";
        playUntil([] { return false; }, 60);
        EXPECT_TRUE(plateLit(plateX, plateY)) << std::hex << scenePixel(plateX, plateY);
        leaveForTheGallery();
        ASSERT_FALSE(HasFatalFailure());
        enterGalleryPuzzle(puzzle);
        ASSERT_FALSE(HasFatalFailure());
        rest();
        EXPECT_TRUE(plateLit(plateX, plateY)) << "entered again " << std::hex << scenePixel(plateX, plateY);
        EXPECT_EQ(puzzleFinishes(puzzle), 1);
        EXPECT_NE(view(puzzle)->getExtension()->mFinished, 0);
        leaveForTheGallery();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(puzzleFinishes(puzzle), 1);
    }
};

TEST_F(DemoGalleryCyclesTelescopeTest, TheButtonsAreClickedToBothCombinations) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    enterGalleryPuzzle("cycles");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(plateLit(kCyclesPlateX, kCyclesPlateY));
    ASSERT_NE(node("cycles_cover_1"), nullptr);
    EXPECT_TRUE(node("cycles_cover_1")->isEnabled());
    // Yellow, green, red: the first lamp's cover goes.
    clickApart(kButtonX[0], kButtonY);
    clickApart(kButtonX[1], kButtonY);
    clickApart(kButtonX[1], kButtonY);
    EXPECT_FALSE(node("cycles_cover_1")->isEnabled());
    EXPECT_EQ(puzzleFinishes("cycles"), 0);
    // Green, green, yellow.
    clickApart(kButtonX[0], kButtonY);
    clickApart(kButtonX[2], kButtonY);
    seeSolvedAndComeBack("cycles", kCyclesPlateX, kCyclesPlateY);
}

TEST_F(DemoGalleryCyclesTelescopeTest, TheSkyIsDraggedToBothStars) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    enterGalleryPuzzle("telescope");
    ASSERT_FALSE(HasFatalFailure());
    // While it is unsolved a click on the way back still leaves.
    leaveForTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    enterGalleryPuzzle("telescope");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(plateLit(kTelescopePlateX, kTelescopePlateY));
    // The pale star into the sight; the blue one then lies 350, 180 on from the sight.
    dragAlong(kStar1X, kStar1Y, kSightX, kSightY);
    const auto* telescope = dynamic_cast<HOG::TelescopeMinigameViewExtension*>(view("telescope")->getExtension());
    ASSERT_NE(telescope, nullptr);
    EXPECT_EQ(telescope->getCurrent(), 1) << "the first star was not reached";
    EXPECT_EQ(puzzleFinishes("telescope"), 0);
    dragAlong(kSightX + 350, kSightY + 180, kSightX, kSightY);
    seeSolvedAndComeBack("telescope", kTelescopePlateX, kTelescopePlateY);
}

}  // namespace
