// The gallery's switches and cards, played through the real application: the switches are
// lit by two clicks, the cards are left with one pair found and skipped with the hint
// button; each shows its finish plate, runs its finished handler once and stays solved.
#include <gtest/gtest.h>

#include "demo_gallery_switches_cards_play.h"

namespace {

class DemoGallerySwitchesCardsTest : public testsupport::GallerySwitchesCardsPlay {
protected:
    // Back through the way out and in again: still solved, the handler not run again.
    void returnToTheSolved(const char* puzzle, int plateX, int plateY) {
        leaveForTheGallery();
        ASSERT_FALSE(HasFatalFailure());
        enterGalleryPuzzle(puzzle);
        ASSERT_FALSE(HasFatalFailure());
        for (int i = 0; i < kRestFrames; ++i) frame(10, 10, false);
        EXPECT_TRUE(switchesCardsPlateLit(plateX, plateY)) << std::hex << scenePixel(plateX, plateY);
        EXPECT_EQ(puzzleFinishes(puzzle), 1);
        EXPECT_NE(view(puzzle)->getExtension()->mFinished, 0);
        leaveForTheGallery();
    }
};

TEST_F(DemoGallerySwitchesCardsTest, SwitchesLitByClicksAndCardsSkippedHalfSolved) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());

    playSwitches();
    ASSERT_FALSE(HasFatalFailure());
    returnToTheSolved("switches", kSwitchesPlateX, kSwitchesPlateY);
    ASSERT_FALSE(HasFatalFailure());

    playCards();
    ASSERT_FALSE(HasFatalFailure());
    returnToTheSolved("cards", kCardsPlateX, kCardsPlateY);
}

}  // namespace
