// The gallery's row of small doors, played through the real application: each leads into
// its puzzle's room and the room's way back leads out again, and a hint asked in the
// gallery points at the story's way, never at a puzzle. Each puzzle is solved in the play
// tests of its own pair.
#include <gtest/gtest.h>

#include "demo_play.h"
#include "ingame_ui/hint_panel.h"
#include "ingame_ui/hint_ribbons.h"

namespace {

// The middle of the hint button (x 1246..1356, y 10..90).
constexpr int kHintX = 1300, kHintY = 50;

class DemoGalleryTest : public testsupport::DemoPlayTest {};

TEST_F(DemoGalleryTest, EveryDoorLeadsIntoItsPuzzleAndItsWayBackOut) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    HOG::HintPanel& hints = *mGame->getInGameUI().getHintPanel();
    ASSERT_TRUE(playUntilAt(kHintX, kHintY, [&] { return hints.isCharged(); }, 6000));
    click(kHintX, kHintY);
    ASSERT_TRUE(hints.getSceneRibbons()->isActive());
    QN::Vector2<float> aim = hints.getSceneRibbons()->getTarget();
    for (int32_t door = 3; door < 13; ++door) {
        QN::Vector2<float> place;
        trigger("gallery", door)->getScreenPosition(&place);
        EXPECT_FALSE(place == aim) << "the hint points at door " << door;
    }

    for (const char* puzzle : testsupport::kGalleryPuzzles) {
        SCOPED_TRACE(puzzle);
        enterGalleryPuzzle(puzzle);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(stack().back(), puzzle);
        ASSERT_NE(view(puzzle)->getExtension(), nullptr);
        EXPECT_EQ(view(puzzle)->getExtension()->getKind(), 1);
        leaveForTheGallery();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(puzzleFinishes(puzzle), 0);
    }
}

}  // namespace
