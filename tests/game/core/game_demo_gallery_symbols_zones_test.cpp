// The gallery's symbols and zones puzzles, played through the real application by mouse:
// each is solved as a player solves it, shows its finish plate, runs its finished handler
// once, and stays solved when the player comes back.
#include <gtest/gtest.h>

#include "demo_play.h"
#include "minigames/right_zone_swap_minigame.h"
#include "minigames/symbol_chain_minigame.h"

namespace {

// Places read off content/world/demo_world.txt. The symbols are 90 wide, 100 apart from
// (533, 150); the tiles 100 wide at x 443, 633, 823, y 220; the symbols' plate covers
// x 523..843, y 470..530, the zones' y 420..480.
int symbolX(int column) { return 578 + 100 * column; }
int symbolY(int row) { return 195 + 100 * row; }
constexpr int kPadX[3] = {493, 683, 873};
constexpr int kPadY = 270;
constexpr int kPlateX = 683, kSymbolsPlateY = 500, kZonesPlateY = 450;
constexpr uint32_t kSymbolsPlate = 0x60a0e0, kZonesPlate = 0x60c0a0;

class DemoGallerySymbolsZonesTest : public testsupport::DemoPlayTest {
protected:
    void seeItStaySolved(const char* puzzle, uint32_t plate, int plateY, int pieceX, int pieceY) {
        seeGalleryPuzzleStaySolved(puzzle, plate, kPlateX, plateY, pieceX, pieceY);
    }
    bool tilesStill() {
        auto* zones = dynamic_cast<HOG::RightZoneViewExtension*>(view("zones")->getExtension());
        if (zones == nullptr) return false;
        for (const auto& tile : zones->getElements()) {
            if (tile.moving != 0) return false;
        }
        return true;
    }
    void swapPads(int a, int b) {
        clickAndRest(kPadX[a], kPadY);
        clickAndRest(kPadX[b], kPadY);
        ASSERT_TRUE(playUntil([&] { return tilesStill(); }, 120));
    }
};

TEST_F(DemoGallerySymbolsZonesTest, SymbolsChainedByClicks) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    enterGalleryPuzzle("symbols");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(scenePixel(kPlateX, kSymbolsPlateY), kSymbolsPlate);
    auto* symbols = dynamic_cast<HOG::QueueMinigameViewExtension*>(view("symbols")->getExtension());
    ASSERT_NE(symbols, nullptr);
    // Sun, moon, star along the top row and the sun below the star.
    const int first[][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 2}};
    for (const auto& at : first) clickAndRest(symbolX(at[1]), symbolY(at[0]));
    EXPECT_EQ(symbols->getCombinations()[0].done, 1);
    EXPECT_EQ(puzzleFinishes("symbols"), 0);
    // The moon in the bottom right corner and the sun left of it.
    clickAndRest(symbolX(2), symbolY(2));
    EXPECT_EQ(symbols->getCombinations()[1].done, 0);
    clickAndRest(symbolX(1), symbolY(2));
    EXPECT_EQ(symbols->getCombinations()[1].done, 1);
    seeItStaySolved("symbols", kSymbolsPlate, kSymbolsPlateY, symbolX(0), symbolY(0));
}

TEST_F(DemoGallerySymbolsZonesTest, ZonesSwappedByClicks) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    enterGalleryPuzzle("zones");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(scenePixel(kPlateX, kZonesPlateY), kZonesPlate);
    // Red (on the first pad) with blue (on the third), then blue with green.
    swapPads(0, 2);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(puzzleFinishes("zones"), 0);
    swapPads(0, 1);
    ASSERT_FALSE(HasFatalFailure());
    seeItStaySolved("zones", kZonesPlate, kZonesPlateY, kPadX[0], kPadY);
}

}  // namespace
