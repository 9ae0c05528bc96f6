// The gallery's two rows of small doors, played through the real application: each leads into
// its puzzle's room and the room's way back leads out again, and a hint asked in the
// gallery points at the story's way, never at a puzzle. Each puzzle is solved in the play
// tests of its own pair.
#include <gtest/gtest.h>

#include <iterator>

#include "demo_play.h"
#include "ingame_ui/hint_panel.h"
#include "ingame_ui/hint_ribbons.h"

namespace {

// The middle of the hint button (x 1246..1356, y 10..90).
constexpr int kHintX = 1300, kHintY = 50;

class DemoGalleryTest : public testsupport::DemoPlayTest {};

TEST_F(DemoGalleryTest, AHintAskedInTheGalleryNeverPointsAtAPuzzlesDoor) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    HOG::HintPanel& hints = *mGame->getInGameUI().getHintPanel();
    ASSERT_TRUE(playUntilAt(kHintX, kHintY, [&] { return hints.isCharged(); }, 6000));
    click(kHintX, kHintY);
    ASSERT_TRUE(hints.getSceneRibbons()->isActive());
    QN::Vector2<float> aim = hints.getSceneRibbons()->getTarget();
    for (int32_t door = 3; door < 3 + static_cast<int32_t>(std::size(testsupport::kGalleryPuzzles)); ++door) {
        QN::Vector2<float> place;
        trigger("gallery", door)->getScreenPosition(&place);
        EXPECT_FALSE(place == aim) << "the hint points at door " << door;
    }
}

// Each row of doors in a test of its own, so the two walks run side by side.
class DemoGalleryDoorsTest : public DemoGalleryTest, public testing::WithParamInterface<int> {};

TEST_P(DemoGalleryDoorsTest, EveryDoorOfTheRowLeadsIntoItsPuzzleAndItsWayBackOut) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    const size_t first = GetParam() == 0 ? 0 : 13;
    const size_t end = GetParam() == 0 ? 13 : std::size(testsupport::kGalleryPuzzles);
    for (size_t i = first; i < end; ++i) {
        const char* puzzle = testsupport::kGalleryPuzzles[i];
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

INSTANTIATE_TEST_SUITE_P(Rows, DemoGalleryDoorsTest, testing::Values(0, 1));

}  // namespace
