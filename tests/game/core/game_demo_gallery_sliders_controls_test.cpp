// The gallery's sliders and staged controls, played through the real application by mouse:
// each is solved as its briefing tells, shows its finish lamp, runs its finished handler
// once, and is still solved when the player comes back through its door.
#include <gtest/gtest.h>

#include <ios>

#include "demo_gallery_sliders_controls_play.h"

namespace {

class DemoGallerySlidersControlsTest : public testsupport::GallerySlidersControlsPlay {
protected:
    // Out through the way back and in again: still solved, and no second finish.
    void comeBackTo(const char* puzzle) {
        leaveForTheGallery();
        ASSERT_FALSE(HasFatalFailure());
        enterGalleryPuzzle(puzzle);
        ASSERT_FALSE(HasFatalFailure());
        rest();
        EXPECT_TRUE(finishLampLit()) << std::hex << scenePixel(kFinishLampX, kFinishLampY);
        EXPECT_EQ(puzzleFinishes(puzzle), 1);
        leaveForTheGallery();
    }
};

TEST_F(DemoGallerySlidersControlsTest, SlidersAndControlsAreSolvedByMouse) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());

    playSliders();
    ASSERT_FALSE(HasFatalFailure());
    comeBackTo("sliders");
    ASSERT_FALSE(HasFatalFailure());

    playControls();
    ASSERT_FALSE(HasFatalFailure());
    comeBackTo("controls");
}

}  // namespace
