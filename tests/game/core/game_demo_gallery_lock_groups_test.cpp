// The gallery's code lock and button groups, played through the real application by mouse:
// each is solved with the clicks its room's description gives, lights its finish piece,
// runs its finished handler once, and stays solved when its room is entered again.
#include <gtest/gtest.h>

#include "demo_gallery_lock_groups_play.h"

namespace {

class DemoGalleryLockGroupsTest : public testsupport::GalleryLockGroupsPlay {};

TEST_F(DemoGalleryLockGroupsTest, TheLockAndTheGroupsAreSolvedByClicksAndStaySolved) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());

    playLock();
    ASSERT_FALSE(HasFatalFailure());
    leaveForTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    enterGalleryPuzzle("lock");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(shows(kLockLampX, kLockLampY, kLockLamp)) << "a solved lock lights its lamp again";
    EXPECT_FALSE(near(kLockButtonX[2], kLockButtonY, kLockButton)) << "its buttons stay down";
    EXPECT_EQ(puzzleFinishes("lock"), 1);
    leaveForTheGallery();
    ASSERT_FALSE(HasFatalFailure());

    playGroups();
    ASSERT_FALSE(HasFatalFailure());
    leaveForTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    enterGalleryPuzzle("groups");
    ASSERT_FALSE(HasFatalFailure());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(near(kGroupsButtonX[i], kRowAY, kGroupsButtonOn), i == 1 || i == 3) << "top " << i;
        EXPECT_EQ(near(kGroupsButtonX[i], kRowBY, kGroupsButtonOn), i % 2 == 0) << "bottom " << i;
    }
    EXPECT_TRUE(near(kGroupsLampX, kRowAY, kGroupsLight));
    EXPECT_TRUE(near(kGroupsLampX, kRowBY, kGroupsLight));
    EXPECT_TRUE(puzzle<HOG::ButtonsMinigameViewExtension>("groups")->isSolved());
    EXPECT_EQ(puzzleFinishes("groups"), 1);
    leaveForTheGallery();
}

}  // namespace
