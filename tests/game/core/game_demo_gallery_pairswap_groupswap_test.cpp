// The gallery's pairwise swap and group swap, played through the real application: each is
// left half solved (the group swap in the middle of a move), entered again and solved by
// clicks, shows its finish plate, runs its finished handler once and stays solved.
#include <gtest/gtest.h>

#include "demo_play.h"
#include "minigames/group_swap_minigame.h"

namespace {

// The finish plates' colour, f0e060, and a point inside each.
constexpr int kPlate[3] = {0xf0, 0xe0, 0x60};
constexpr int kPlateX = 683, kPlateY = 460;

// The pairwise swap's blocks (120 x 120 at x 230 + 200 i, y 180): a point on each place, and
// a point of a block's body there, away from its lamp and glint.
constexpr int kBlockY = 240;
constexpr int kBodyY = 270;
constexpr int blockX(int place) { return 290 + 200 * place; }
constexpr int bodyX(int place) { return 320 + 200 * place; }
constexpr int kRed[3] = {0xc0, 0x40, 0x40};
constexpr int kGreen[3] = {0x40, 0xa0, 0x40};
constexpr int kYellow[3] = {0xc0, 0xa0, 0x40};

// The group swap's tiles (120 x 120 at x 280 + 200 (p - 1), y 200): the middle of place p.
constexpr int kTileY = 260;
constexpr int tileX(int place) { return 140 + 200 * place; }
constexpr int kBlue[3] = {0x40, 0x60, 0xc0};
constexpr int kLightBlue[3] = {0x60, 0xb0, 0xe0};

class DemoGalleryPairswapGroupswapTest : public testsupport::DemoPlayTest {
protected:
    bool shows(int x, int y, const int (&colour)[3]) { return rgbNear(scenePixel(x, y), colour, 24); }
    // Frames until the point shows the colour; false when it never did.
    bool playUntilShown(int x, int y, const int (&colour)[3], int maxFrames) {
        return playUntil([&] { return shows(x, y, colour); }, maxFrames);
    }
    // Back through the way out and in again: the plate lit again, the handler not run again.
    void returnToTheSolved(const char* puzzle) {
        leaveForTheGallery();
        ASSERT_FALSE(HasFatalFailure());
        enterGalleryPuzzle(puzzle);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(playUntilShown(kPlateX, kPlateY, kPlate, 90)) << std::hex << scenePixel(kPlateX, kPlateY);
        EXPECT_EQ(puzzleFinishes(puzzle), 1);
        leaveForTheGallery();
    }
};

TEST_F(DemoGalleryPairswapGroupswapTest, PairswapLeftAfterOneSwapKeepsItsPlacesAndIsSolved) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    enterGalleryPuzzle("pairswap");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(shows(kPlateX, kPlateY, kPlate));
    // The yellow block starts on the first place, the red one beside it.
    EXPECT_TRUE(shows(bodyX(0), kBodyY, kYellow)) << std::hex << scenePixel(bodyX(0), kBodyY);
    EXPECT_TRUE(shows(bodyX(1), kBodyY, kRed)) << std::hex << scenePixel(bodyX(1), kBodyY);

    // The yellow with the red: the red comes home and stays.
    clickAndRest(blockX(0), kBlockY);
    clickAndRest(blockX(1), kBlockY);
    ASSERT_TRUE(playUntilShown(bodyX(0), kBodyY, kRed, 120)) << std::hex << scenePixel(bodyX(0), kBodyY);
    // Seen half way over its place; then the rest of the glide.
    playUntil([&] { return false; }, 45);
    leaveForTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    enterGalleryPuzzle("pairswap");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(shows(bodyX(0), kBodyY, kRed)) << std::hex << scenePixel(bodyX(0), kBodyY);
    EXPECT_TRUE(shows(bodyX(1), kBodyY, kYellow)) << std::hex << scenePixel(bodyX(1), kBodyY);

    // The yellow with the green, then with the blue.
    clickAndRest(blockX(1), kBlockY);
    clickAndRest(blockX(2), kBlockY);
    ASSERT_TRUE(playUntilShown(bodyX(1), kBodyY, kGreen, 120)) << std::hex << scenePixel(bodyX(1), kBodyY);
    playUntil([&] { return false; }, 45);
    EXPECT_EQ(puzzleFinishes("pairswap"), 0);
    clickAndRest(blockX(2), kBlockY);
    clickAndRest(blockX(3), kBlockY);
    ASSERT_TRUE(playUntil([&] { return puzzleFinishes("pairswap") == 1; }, 300));
    playUntil([&] { return false; }, 30);
    EXPECT_TRUE(shows(kPlateX, kPlateY, kPlate)) << std::hex << scenePixel(kPlateX, kPlateY);
    EXPECT_TRUE(shows(bodyX(3), kBodyY, kYellow)) << std::hex << scenePixel(bodyX(3), kBodyY);
    returnToTheSolved("pairswap");
}

TEST_F(DemoGalleryPairswapGroupswapTest, GroupswapLeftInTheMiddleOfAMoveFindsItDoneAndIsSolved) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    enterGalleryPuzzle("groupswap");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(shows(kPlateX, kPlateY, kPlate));
    EXPECT_TRUE(shows(tileX(1), kTileY, kBlue)) << std::hex << scenePixel(tileX(1), kTileY);

    // The two blue tiles, and at once the way back while they glide.
    clickAndRest(tileX(1), kTileY);
    click(tileX(3), kTileY);
    const auto* groups = dynamic_cast<HOG::SwapGroupsViewExtension*>(view("groupswap")->getExtension());
    ASSERT_NE(groups, nullptr);
    ASSERT_EQ(groups->getElements()[0].pendingPosition, 3) << "the move is under way";
    leaveForTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(groups->getElements()[0].currentPosition, 3);
    EXPECT_EQ(groups->getElements()[2].currentPosition, 1);
    enterGalleryPuzzle("groupswap");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(shows(tileX(1), kTileY, kLightBlue)) << std::hex << scenePixel(tileX(1), kTileY);
    EXPECT_TRUE(shows(tileX(3), kTileY, kBlue)) << std::hex << scenePixel(tileX(3), kTileY);

    // The two warm tiles.
    clickAndRest(tileX(2), kTileY);
    clickAndRest(tileX(4), kTileY);
    ASSERT_TRUE(playUntil([&] { return puzzleFinishes("groupswap") == 1; }, 300));
    playUntil([&] { return false; }, 10);
    EXPECT_TRUE(shows(kPlateX, kPlateY, kPlate)) << std::hex << scenePixel(kPlateX, kPlateY);
    returnToTheSolved("groupswap");
}

}  // namespace
