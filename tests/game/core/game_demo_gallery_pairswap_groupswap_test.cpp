// The gallery's pairwise swap and group swap, played through the real application: each is
// left half solved (the group swap in the middle of a move), entered again and solved by
// clicks, shows its finish plate, runs its finished handler once and stays solved.
#include <gtest/gtest.h>

#include "demo_gallery_pairswap_groupswap_play.h"
#include "minigames/group_swap_minigame.h"

namespace {

class DemoGalleryPairswapGroupswapTest : public testsupport::GalleryPairswapGroupswapPlay {
protected:
    // Back through the way out and in again: the plate lit again, the handler not run again.
    void returnToTheSolved(const char* puzzle) {
        leaveForTheGallery();
        ASSERT_FALSE(HasFatalFailure());
        enterGalleryPuzzle(puzzle);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(playUntilSwapShows(kSwapPlateX, kSwapPlateY, kSwapPlate, 90))
            << std::hex << scenePixel(kSwapPlateX, kSwapPlateY);
        EXPECT_EQ(puzzleFinishes(puzzle), 1);
        leaveForTheGallery();
    }
};

TEST_F(DemoGalleryPairswapGroupswapTest, PairswapLeftAfterOneSwapKeepsItsPlacesAndIsSolved) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    enterPairswap();
    ASSERT_FALSE(HasFatalFailure());

    // The yellow with the red: the red comes home and stays.
    swapPairswapOn(0, kPairswapRed);
    ASSERT_FALSE(HasFatalFailure());
    leaveForTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    enterGalleryPuzzle("pairswap");
    ASSERT_FALSE(HasFatalFailure());
    expectPairswapBlock(0, kPairswapRed);
    expectPairswapBlock(1, kPairswapYellow);

    // The yellow with the green, then with the blue.
    swapPairswapOn(1, kPairswapGreen);
    ASSERT_FALSE(HasFatalFailure());
    finishPairswap();
    ASSERT_FALSE(HasFatalFailure());
    returnToTheSolved("pairswap");
}

TEST_F(DemoGalleryPairswapGroupswapTest, GroupswapLeftInTheMiddleOfAMoveFindsItDoneAndIsSolved) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    enterGroupswap();
    ASSERT_FALSE(HasFatalFailure());

    // The two blue tiles, and at once the way back while they glide.
    clickAndRest(groupswapTileX(1), kGroupswapTileY);
    click(groupswapTileX(3), kGroupswapTileY);
    const auto* groups = dynamic_cast<HOG::SwapGroupsViewExtension*>(view("groupswap")->getExtension());
    ASSERT_NE(groups, nullptr);
    ASSERT_EQ(groups->getElements()[0].pendingPosition, 3) << "the move is under way";
    leaveForTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(groups->getElements()[0].currentPosition, 3);
    EXPECT_EQ(groups->getElements()[2].currentPosition, 1);
    enterGalleryPuzzle("groupswap");
    ASSERT_FALSE(HasFatalFailure());
    seeGroupswapBluesSwapped();

    finishGroupswap();
    ASSERT_FALSE(HasFatalFailure());
    returnToTheSolved("groupswap");
}

}  // namespace
