// The gallery's chains and dials puzzles, played through the real application by mouse:
// each is solved as a player solves it, shows its finish plate, runs its finished handler
// once, and stays solved when the player comes back.
#include <gtest/gtest.h>

#include "demo_gallery_chains_dials_play.h"

namespace {

class DemoGalleryChainsDialsTest : public testsupport::GalleryChainsDialsPlay {
protected:
    void seeItStaySolved(const char* puzzle, uint32_t plate, int pieceX, int pieceY) {
        seeGalleryPuzzleStaySolved(puzzle, plate, kPlateX, kPlateY, pieceX, pieceY);
    }
};

TEST_F(DemoGalleryChainsDialsTest, BothPuzzlesAreSolvedByMouse) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());

    playChains();
    ASSERT_FALSE(HasFatalFailure());
    seeItStaySolved("chains", kChainsPlate, kSlotX[0], kSlotY);
    ASSERT_FALSE(HasFatalFailure());

    playDials();
    ASSERT_FALSE(HasFatalFailure());
    seeItStaySolved("dials", kDialsPlate, kDialX[0], kDialY);
}

}  // namespace
