#pragma once

// The gallery's switches and cards as a player solves them by mouse: where they are clicked,
// their finish plates, and a play of each from the gallery to its plate lit, for the gallery
// tests and a whole game played in one run.

#include <gtest/gtest.h>

#include "demo_play.h"
#include "ingame_ui/hint_panel.h"
#include "minigames/memory_pairs_minigame.h"

namespace testsupport {

class GallerySwitchesCardsPlay : public virtual DemoPlayTest {
protected:
    // The middle of the hint button, which reads "SKIP" in a puzzle.
    static constexpr int kHintX = 1301, kHintY = 50;
    // The finish plates' colour, f0e060, and a point inside each.
    static constexpr int kSwitchesCardsPlate[3] = {0xf0, 0xe0, 0x60};
    static constexpr int kSwitchesPlateX = 683, kSwitchesPlateY = 430;
    static constexpr int kCardsPlateX = 683, kCardsPlateY = 450;

    bool switchesCardsPlateLit(int x, int y) { return rgbNear(scenePixel(x, y), kSwitchesCardsPlate, 24); }

    // The switches lit by two clicks.
    void playSwitches() {
        enterGalleryPuzzle("switches");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_FALSE(switchesCardsPlateLit(kSwitchesPlateX, kSwitchesPlateY));
        // The third lamp starts lit; the second turns the first, itself and the third, and the
        // third then turns itself and the fourth.
        clickAndRest(530, 250);
        EXPECT_EQ(puzzleFinishes("switches"), 0);
        clickAndRest(780, 250);
        seeFinished("switches", kSwitchesPlateX, kSwitchesPlateY);
    }

    // The cards left with one pair found and skipped with the hint button.
    void playCards() {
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
        EXPECT_FALSE(switchesCardsPlateLit(kCardsPlateX, kCardsPlateY));
        click(kHintX, kHintY);
        seeFinished("cards", kCardsPlateX, kCardsPlateY);
    }

private:
    // Its finished handler run once and a second on, its plate lit.
    void seeFinished(const char* puzzle, int plateX, int plateY) {
        seePuzzleFinished(
            puzzle, plateX, plateY, [&] { return switchesCardsPlateLit(plateX, plateY); }, 300);
    }
};

}  // namespace testsupport
