// The gallery's colour and drag puzzles, played through the real application: the plates are
// painted from the pots by clicks, the blocks dragged into the frames with the button held,
// each finish plaque lights up, the story hears of each once, and a solved room stays solved.
#include <gtest/gtest.h>

#include "demo_gallery_colours_pieces_play.h"

namespace {

class DemoGalleryColoursPiecesTest : public testsupport::GalleryColoursPiecesPlay {};

TEST_F(DemoGalleryColoursPiecesTest, ThePlatesArePaintedAndTheBlocksLaidIntoTheFrames) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());

    playColours();
    ASSERT_FALSE(HasFatalFailure());
    seeGalleryPuzzleStaySolved("colours", kPlaque, kPlaqueX, kPlaqueY, -1, -1, 12);
    ASSERT_FALSE(HasFatalFailure());

    playPieces();
    ASSERT_FALSE(HasFatalFailure());
    seeGalleryPuzzleStaySolved("pieces", kPlaque, kPlaqueX, kPlaqueY, -1, -1, 12);
}

}  // namespace
