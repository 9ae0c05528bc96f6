// The gallery's right-place and gear puzzles, played through the real application: the wheels
// are turned and the blocks dragged into their frames, the gears swapped pair by pair and run
// by the button; each finish plaque lights up, the story hears of each once, and a solved
// room stays solved.
#include <gtest/gtest.h>

#include "demo_gallery_places_gears_play.h"

namespace {

class DemoGalleryPlacesGearsTest : public testsupport::GalleryPlacesGearsPlay {};

TEST_F(DemoGalleryPlacesGearsTest, TheWheelsOpenTheFramesAndTheBlocksAreLaidIn) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    playPlaces();
    ASSERT_FALSE(HasFatalFailure());
    seeGalleryPuzzleStaySolved("places", kPlacesGearsPlaque, kPlacesGearsPlaqueX, kPlacesGearsPlaqueY, -1, -1, 12);
}

TEST_F(DemoGalleryPlacesGearsTest, TheGearsAreSwappedOntoTheirAxlesAndRun) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    playGears();
    ASSERT_FALSE(HasFatalFailure());
    seeGalleryPuzzleStaySolved("gears", kPlacesGearsPlaque, kPlacesGearsPlaqueX, kPlacesGearsPlaqueY, -1, -1, 12);
}

}  // namespace
