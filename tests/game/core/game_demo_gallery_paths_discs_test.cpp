// The gallery's path rotation rooms (plain and with keys) and its rotating dials, played
// through the real application by mouse: each is solved as a player solves it, shows its
// finish plate, runs its finished handler once, and stays solved when the player comes back.
#include <gtest/gtest.h>

#include "demo_gallery_paths_discs_play.h"
#include "minigames/rotating_pieces_minigame.h"

namespace {

class DemoGalleryPathsDiscsTest : public testsupport::GalleryPathsDiscsPlay {
protected:
    void seeItStaySolved(const char* puzzle, uint32_t plate, int pieceX, int pieceY) {
        seeGalleryPuzzleStaySolved(puzzle, plate, kPathsDiscsPlateX, kPathsDiscsPlateY, pieceX, pieceY);
    }
};

TEST_F(DemoGalleryPathsDiscsTest, ThePathsAreTurnedIntoOrderByMouse) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    playPaths();
    ASSERT_FALSE(HasFatalFailure());
    seeItStaySolved("paths", kPathsPlate, kPathsButtonX[0], kPathsDiscsButtonY);
}

TEST_F(DemoGalleryPathsDiscsTest, TheKeysAreTurnedHomeByMouse) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    playKeypaths();
    ASSERT_FALSE(HasFatalFailure());
    seeItStaySolved("keypaths", kKeypathsPlate, kKeypathsButtonX[0], kPathsDiscsButtonY);
}

TEST_F(DemoGalleryPathsDiscsTest, TheDialsAreDraggedUprightByMouse) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    playDiscs();
    ASSERT_FALSE(HasFatalFailure());
    seeItStaySolved("discs", kDiscsPlate, kDiscsDialX[0], kDiscsDialY);
    // The right dial, let go ten degrees off, upright once it has finished.
    auto* discs = dynamic_cast<HOG::RPuzzleMinigameViewExtension*>(view("discs")->getExtension());
    ASSERT_NE(discs, nullptr);
    EXPECT_FLOAT_EQ(discs->getPieces()[1].currentAngle, 0.0f);
}

}  // namespace
