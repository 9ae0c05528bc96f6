// The gallery's jigsaw and swap puzzles, played through the real application by mouse: each
// is solved as a player solves it, shows its finish plate, runs its finished handler once,
// and stays solved when the player comes back.
#include <gtest/gtest.h>

#include "demo_gallery_jigsaw_swaps_play.h"

namespace {

class DemoGalleryJigsawSwapsTest : public testsupport::GalleryJigsawSwapsPlay {
protected:
    // Solved, left and entered again: a click on a piece picks nothing up.
    void seeItStaySolved(const char* name, int plateX, int plateY, int pieceX, int pieceY) {
        seeGalleryPuzzleStaySolved(name, kJigsawSwapsPlate, plateX, plateY, pieceX, pieceY, 0,
                                   [&] { EXPECT_FALSE(piecesPuzzle(name)->isHolding()); });
    }
};

TEST_F(DemoGalleryJigsawSwapsTest, TheJigsawIsPutTogetherByMouse) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    playJigsaw();
    ASSERT_FALSE(HasFatalFailure());
    seeItStaySolved("jigsaw", kJigsawPlateX, kJigsawPlateY, kJigsawBlocks[0].toX, kJigsawBlocks[0].toY);
}

TEST_F(DemoGalleryJigsawSwapsTest, TheSwapPuzzleIsSolvedByMouse) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    playSwaps();
    ASSERT_FALSE(HasFatalFailure());
    seeItStaySolved("swaps", kSwapsPlateX, kSwapsPlateY, kSwapsPlaceX[0], kSwapsPlaceY);
}

}  // namespace
