// The gallery's symbols and zones puzzles, played through the real application by mouse:
// each is solved as a player solves it, shows its finish plate, runs its finished handler
// once, and stays solved when the player comes back.
#include <gtest/gtest.h>

#include "demo_gallery_symbols_zones_play.h"

namespace {

class DemoGallerySymbolsZonesTest : public testsupport::GallerySymbolsZonesPlay {
protected:
    void seeItStaySolved(const char* puzzle, uint32_t plate, int plateY, int pieceX, int pieceY) {
        seeGalleryPuzzleStaySolved(puzzle, plate, kSymbolsZonesPlateX, plateY, pieceX, pieceY);
    }
};

TEST_F(DemoGallerySymbolsZonesTest, SymbolsChainedByClicks) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    playSymbols();
    ASSERT_FALSE(HasFatalFailure());
    seeItStaySolved("symbols", kSymbolsPlate, kSymbolsPlateY, symbolX(0), symbolY(0));
}

TEST_F(DemoGallerySymbolsZonesTest, ZonesSwappedByClicks) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    playZones();
    ASSERT_FALSE(HasFatalFailure());
    seeItStaySolved("zones", kZonesPlate, kZonesPlateY, kZonesPadX[0], kZonesPadY);
}

}  // namespace
