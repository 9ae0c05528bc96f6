// The gallery's paired sliders and sliding tiles, played through the real application by
// mouse: each is solved as its room's description tells, shows its finish lamp, runs its
// finished handler once, and is still solved when the player comes back through its door.
#include <gtest/gtest.h>

#include "demo_gallery_rails_tiles_play.h"

namespace {

class DemoGalleryRailsTilesTest : public testsupport::GalleryRailsTilesPlay {
protected:
    // Out through the way back and in again: still solved, and no second finish.
    void seeItStaySolved(const char* puzzle) {
        seeGalleryPuzzleStaySolved(puzzle, kRailsTilesLamp, kRailsTilesLampX, kRailsTilesLampY, -1, -1, 12);
    }
};

TEST_F(DemoGalleryRailsTilesTest, RailsAreSolvedByMouse) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    playRails();
    ASSERT_FALSE(HasFatalFailure());
    seeItStaySolved("rails");
}

TEST_F(DemoGalleryRailsTilesTest, TilesAreSolvedByMouse) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    playTiles();
    ASSERT_FALSE(HasFatalFailure());
    seeItStaySolved("tiles");
}

}  // namespace
