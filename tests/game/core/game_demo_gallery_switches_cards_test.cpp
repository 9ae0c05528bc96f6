// The gallery's switches and cards, played through the real application: the switches are
// lit by two clicks, the cards are left with one pair found and skipped with the hint
// button; each shows its finish plate, runs its finished handler once and stays solved.
#include <gtest/gtest.h>

#include "demo_play.h"
#include "ingame_ui/hint_panel.h"
#include "minigames/memory_pairs_minigame.h"

namespace {

// The middle of the hint button, which reads "SKIP" in a puzzle.
constexpr int kHintX = 1301, kHintY = 50;
// The finish plates' colour, f0e060, and a point inside each.
constexpr int kPlate[3] = {0xf0, 0xe0, 0x60};
constexpr int kSwitchesPlateX = 683, kSwitchesPlateY = 430;
constexpr int kCardsPlateX = 683, kCardsPlateY = 450;

class DemoGallerySwitchesCardsTest : public testsupport::DemoPlayTest {
protected:
    // Back through the way out and in again: still solved, the handler not run again.
    void returnToTheSolved(const char* puzzle, int plateX, int plateY) {
        leaveForTheGallery();
        ASSERT_FALSE(HasFatalFailure());
        enterGalleryPuzzle(puzzle);
        ASSERT_FALSE(HasFatalFailure());
        for (int i = 0; i < kRestFrames; ++i) frame(10, 10, false);
        EXPECT_TRUE(rgbNear(scenePixel(plateX, plateY), kPlate, 24)) << std::hex << scenePixel(plateX, plateY);
        EXPECT_EQ(puzzleFinishes(puzzle), 1);
        EXPECT_NE(view(puzzle)->getExtension()->mFinished, 0);
        leaveForTheGallery();
    }
};

TEST_F(DemoGallerySwitchesCardsTest, SwitchesLitByClicksAndCardsSkippedHalfSolved) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());

    enterGalleryPuzzle("switches");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(rgbNear(scenePixel(kSwitchesPlateX, kSwitchesPlateY), kPlate, 24));
    // The third lamp starts lit; the second turns the first, itself and the third, and the
    // third then turns itself and the fourth.
    clickAndRest(530, 250);
    EXPECT_EQ(puzzleFinishes("switches"), 0);
    clickAndRest(780, 250);
    ASSERT_TRUE(playUntil([&] { return puzzleFinishes("switches") == 1; }, 300));
    playUntil([&] { return false; }, 60);
    EXPECT_TRUE(rgbNear(scenePixel(kSwitchesPlateX, kSwitchesPlateY), kPlate, 24))
        << std::hex << scenePixel(kSwitchesPlateX, kSwitchesPlateY);
    returnToTheSolved("switches", kSwitchesPlateX, kSwitchesPlateY);
    ASSERT_FALSE(HasFatalFailure());

    enterGalleryPuzzle("cards");
    ASSERT_FALSE(HasFatalFailure());
    // The second and fifth cards are a pair (x 150 + 150 i, 110 wide, y 200..350).
    clickAndRest(355, 275);
    clickAndRest(805, 275);
    const auto* cards = dynamic_cast<HOG::PairesMinigameViewExtension*>(view("cards")->getExtension());
    ASSERT_NE(cards, nullptr);
    int matched = 0;
    for (const auto& card : cards->getCards()) matched += card.matched;
    EXPECT_EQ(matched, 2) << "one pair found, five cards left";
    HOG::HintPanel& hints = *mGame->getInGameUI().getHintPanel();
    ASSERT_TRUE(playUntilAt(
        kHintX, kHintY, [&] { return hints.isCharged(); }, 6000));
    EXPECT_EQ(puzzleFinishes("cards"), 0);
    EXPECT_FALSE(rgbNear(scenePixel(kCardsPlateX, kCardsPlateY), kPlate, 24));
    click(kHintX, kHintY);
    ASSERT_TRUE(playUntil([&] { return puzzleFinishes("cards") == 1; }, 300));
    playUntil([&] { return false; }, 60);
    EXPECT_TRUE(rgbNear(scenePixel(kCardsPlateX, kCardsPlateY), kPlate, 24))
        << std::hex << scenePixel(kCardsPlateX, kCardsPlateY);
    returnToTheSolved("cards", kCardsPlateX, kCardsPlateY);
}

}  // namespace
