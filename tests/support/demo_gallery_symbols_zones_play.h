#pragma once

// The gallery's symbols and zones puzzles as a player solves them by mouse: where their
// symbols and pads are, their finish plates, and a play of each from the gallery to its
// plate shown, for the gallery tests and a whole game played in one run.

#include <gtest/gtest.h>

#include "demo_play.h"
#include "minigames/right_zone_swap_minigame.h"
#include "minigames/symbol_chain_minigame.h"

namespace testsupport {

class GallerySymbolsZonesPlay : public virtual DemoPlayTest {
protected:
    // Places read off content/world/demo_world.txt. The symbols are 90 wide, 100 apart from
    // (533, 150); the tiles 100 wide at x 443, 633, 823, y 220; the symbols' plate covers
    // x 523..843, y 470..530, the zones' y 420..480.
    static int symbolX(int column) { return 578 + 100 * column; }
    static int symbolY(int row) { return 195 + 100 * row; }
    static constexpr int kZonesPadX[3] = {493, 683, 873};
    static constexpr int kZonesPadY = 270;
    static constexpr int kSymbolsZonesPlateX = 683, kSymbolsPlateY = 500, kZonesPlateY = 450;
    static constexpr uint32_t kSymbolsPlate = 0x60a0e0, kZonesPlate = 0x60c0a0;

    // The symbols chained by clicks into both combinations.
    void playSymbols() {
        enterGalleryPuzzle("symbols");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_NE(scenePixel(kSymbolsZonesPlateX, kSymbolsPlateY), kSymbolsPlate);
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
        seeFinished("symbols", kSymbolsPlate, kSymbolsPlateY);
    }

    // The zones' tiles swapped by clicks onto their pads.
    void playZones() {
        enterGalleryPuzzle("zones");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_NE(scenePixel(kSymbolsZonesPlateX, kZonesPlateY), kZonesPlate);
        // Red (on the first pad) with blue (on the third), then blue with green.
        swapPads(0, 2);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(puzzleFinishes("zones"), 0);
        swapPads(0, 1);
        ASSERT_FALSE(HasFatalFailure());
        seeFinished("zones", kZonesPlate, kZonesPlateY);
    }

private:
    bool zonesTilesStill() {
        auto* zones = dynamic_cast<HOG::RightZoneViewExtension*>(view("zones")->getExtension());
        if (zones == nullptr) return false;
        for (const auto& tile : zones->getElements()) {
            if (tile.moving != 0) return false;
        }
        return true;
    }
    void swapPads(int a, int b) {
        clickAndRest(kZonesPadX[a], kZonesPadY);
        clickAndRest(kZonesPadX[b], kZonesPadY);
        ASSERT_TRUE(playUntil([&] { return zonesTilesStill(); }, 120));
    }
    // Its finished handler run once and its plate shown.
    void seeFinished(const char* puzzle, uint32_t plate, int plateY) {
        seePuzzleFinished(puzzle, plate, kSymbolsZonesPlateX, plateY);
    }
};

}  // namespace testsupport
