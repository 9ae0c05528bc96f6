// The gallery's code lock and button groups, played through the real application by mouse:
// each is solved with the clicks its room's description gives, lights its finish piece,
// runs its finished handler once, and stays solved when its room is entered again.
#include <gtest/gtest.h>

#include "demo_play.h"
#include "minigames/button_groups_minigame.h"
#include "minigames/button_sequence_minigame.h"

namespace {

// The lock's buttons, ids 1, 2, 3 from the left, and the lamp above them.
constexpr int kLockButtonX[] = {503, 683, 863};
constexpr int kLockButtonY = 320;
constexpr int kLockLampX = 683, kLockLampY = 140;
constexpr int kLockLamp[3] = {0xf0, 0xd0, 0x70};
constexpr int kLockButton[3] = {0xb0, 0x40, 0x40};

// The groups' two rows of five, their lamps on the left and the bar below.
constexpr int kGroupsButtonX[] = {403, 543, 683, 823, 963};
constexpr int kRowAY = 195, kRowBY = 365;
constexpr int kGroupsLampX = 225;
constexpr int kGroupsBarX = 683, kGroupsBarY = 505;
constexpr int kGroupsLight[3] = {0x70, 0xd0, 0xf0};
constexpr int kGroupsButtonOn[3] = {0x40, 0x80, 0xc0};

class DemoGalleryLockGroupsTest : public testsupport::DemoPlayTest {
protected:
    bool near(int x, int y, const int (&colour)[3]) { return rgbNear(scenePixel(x, y), colour, 12); }
    bool shows(int x, int y, const int (&colour)[3], int maxFrames = 240) {
        return playUntil([&] { return near(x, y, colour); }, maxFrames);
    }
    template <typename T>
    T* puzzle(const char* name) {
        return dynamic_cast<T*>(view(name)->getExtension());
    }
};

TEST_F(DemoGalleryLockGroupsTest, TheLockAndTheGroupsAreSolvedByClicksAndStaySolved) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());

    enterGalleryPuzzle("lock");
    ASSERT_FALSE(HasFatalFailure());
    auto* lock = puzzle<HOG::BQueueMinigameViewExtension>("lock");
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(near(kLockButtonX[0], kLockButtonY, kLockButton)) << "every button up";
    EXPECT_FALSE(near(kLockLampX, kLockLampY, kLockLamp));
    // The left button first is off the order: it goes down and pops back up.
    click(kLockButtonX[0], kLockButtonY);
    EXPECT_TRUE(playUntil([&] { return !near(kLockButtonX[0], kLockButtonY, kLockButton); }, 10));
    EXPECT_TRUE(shows(kLockButtonX[0], kLockButtonY, kLockButton, 60)) << "popped back up";
    ASSERT_TRUE(lock->getPressed().empty());
    // Middle, left, right.
    for (int id : {2, 1, 3}) clickAndRest(kLockButtonX[id - 1], kLockButtonY);
    ASSERT_TRUE(playUntil([&] { return puzzleFinishes("lock") == 1; }, 240));
    EXPECT_TRUE(shows(kLockLampX, kLockLampY, kLockLamp));
    leaveForTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    enterGalleryPuzzle("lock");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(shows(kLockLampX, kLockLampY, kLockLamp)) << "a solved lock lights its lamp again";
    EXPECT_FALSE(near(kLockButtonX[2], kLockButtonY, kLockButton)) << "its buttons stay down";
    EXPECT_EQ(puzzleFinishes("lock"), 1);
    leaveForTheGallery();
    ASSERT_FALSE(HasFatalFailure());

    enterGalleryPuzzle("groups");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(near(kGroupsLampX, kRowAY, kGroupsLight));
    // The top row's second and fourth, with the third on and off again on the way.
    for (int i : {1, 2, 3, 2}) clickAndRest(kGroupsButtonX[i], kRowAY);
    EXPECT_TRUE(shows(kGroupsLampX, kRowAY, kGroupsLight)) << "the top row locked";
    EXPECT_FALSE(near(kGroupsLampX, kRowBY, kGroupsLight));
    for (int i : {0, 2, 4}) clickAndRest(kGroupsButtonX[i], kRowBY);
    EXPECT_TRUE(shows(kGroupsBarX, kGroupsBarY, kGroupsLight)) << "both rows locked";
    ASSERT_TRUE(playUntil([&] { return puzzleFinishes("groups") == 1; }, 240));
    // The finish raised the lock timer by its two seconds: the way back waits for it.
    ASSERT_TRUE(settleFully("groups"));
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
