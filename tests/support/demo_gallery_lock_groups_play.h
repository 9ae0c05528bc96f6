#pragma once

// The gallery's code lock and button groups solved by mouse, for their own play test and
// for a run through the whole game: the rooms' places and colours and one solving sequence
// for each puzzle.

#include <gtest/gtest.h>

#include "demo_play.h"
#include "minigames/button_groups_minigame.h"
#include "minigames/button_sequence_minigame.h"

namespace testsupport {

class GalleryLockGroupsPlay : public virtual DemoPlayTest {
protected:
    // The lock's buttons, ids 1, 2, 3 from the left, and the lamp above them.
    static constexpr int kLockButtonX[] = {503, 683, 863};
    static constexpr int kLockButtonY = 320;
    static constexpr int kLockLampX = 683, kLockLampY = 140;
    static constexpr int kLockLamp[3] = {0xf0, 0xd0, 0x70};
    static constexpr int kLockButton[3] = {0xb0, 0x40, 0x40};

    // The groups' two rows of five, their lamps on the left and the bar below.
    static constexpr int kGroupsButtonX[] = {403, 543, 683, 823, 963};
    static constexpr int kRowAY = 195, kRowBY = 365;
    static constexpr int kGroupsLampX = 225;
    static constexpr int kGroupsBarX = 683, kGroupsBarY = 505;
    static constexpr int kGroupsLight[3] = {0x70, 0xd0, 0xf0};
    static constexpr int kGroupsButtonOn[3] = {0x40, 0x80, 0xc0};

    bool near(int x, int y, const int (&colour)[3]) { return rgbNear(scenePixel(x, y), colour, 12); }
    bool shows(int x, int y, const int (&colour)[3], int maxFrames = 240) {
        return playUntil([&] { return near(x, y, colour); }, maxFrames);
    }
    template <typename T>
    T* puzzle(const char* name) {
        return dynamic_cast<T*>(view(name)->getExtension());
    }

    // Into the lock, a button off the order first, then middle, left, right: the lamp lights.
    void playLock() {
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
    }

    // Into the groups, the top row's second and fourth (the third on and off again on the
    // way), then the bottom row's first, third and fifth: both rows and the bar light.
    void playGroups() {
        enterGalleryPuzzle("groups");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_FALSE(near(kGroupsLampX, kRowAY, kGroupsLight));
        for (int i : {1, 2, 3, 2}) clickAndRest(kGroupsButtonX[i], kRowAY);
        EXPECT_TRUE(shows(kGroupsLampX, kRowAY, kGroupsLight)) << "the top row locked";
        EXPECT_FALSE(near(kGroupsLampX, kRowBY, kGroupsLight));
        for (int i : {0, 2, 4}) clickAndRest(kGroupsButtonX[i], kRowBY);
        EXPECT_TRUE(shows(kGroupsBarX, kGroupsBarY, kGroupsLight)) << "both rows locked";
        ASSERT_TRUE(playUntil([&] { return puzzleFinishes("groups") == 1; }, 240));
        // The finish raised the lock timer by its two seconds: the way back waits for it.
        ASSERT_TRUE(settleFully("groups"));
    }
};

}  // namespace testsupport
