// The gallery's cycling buttons and telescope, played through the real application by
// mouse: the buttons are clicked to their two combinations, the sky is dragged to bring its
// two stars into the sight; each shows its finish plate, runs its finished handler once and
// is still solved when the player comes back through its door.
#include <gtest/gtest.h>

#include "demo_gallery_cycles_telescope_play.h"

namespace {

class DemoGalleryCyclesTelescopeTest : public testsupport::GalleryCyclesTelescopePlay {
protected:
    // Out through the way back and in again: still solved, no second finish.
    void comeBackToTheSolved(const char* puzzle, int plateX, int plateY) {
        leaveForTheGallery();
        ASSERT_FALSE(HasFatalFailure());
        enterGalleryPuzzle(puzzle);
        ASSERT_FALSE(HasFatalFailure());
        rest();
        EXPECT_TRUE(cyclesTelescopePlateLit(plateX, plateY))
            << "entered again " << std::hex << scenePixel(plateX, plateY);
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
    playCycles();
    ASSERT_FALSE(HasFatalFailure());
    comeBackToTheSolved("cycles", kCyclesPlateX, kCyclesPlateY);
}

TEST_F(DemoGalleryCyclesTelescopeTest, TheSkyIsDraggedToBothStars) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    enterGalleryPuzzle("telescope");
    ASSERT_FALSE(HasFatalFailure());
    // While it is unsolved a click on the way back still leaves.
    leaveForTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    playTelescope();
    ASSERT_FALSE(HasFatalFailure());
    comeBackToTheSolved("telescope", kTelescopePlateX, kTelescopePlateY);
}

}  // namespace
