// The hermit's dialog and the mine's staged quest, played through the real application by
// the mouse on the fixed game clock: the dialog hides the in-game interface, fades in its
// lines one stage at a time (read off the drawn frame) by a click, the lantern that the
// story answers with gDialog.nextStage, and the Next button, refuses the Next button while
// it waits for the lantern, then closes its view and gives the interface back; the lantern
// opens the mine, whose quest goes from stage to stage as its triggers are used, with the
// briefing the panel shows and the message that tells it, and finishes once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo_play.h"
#include "demo_story_play.h"

namespace {

class DemoQuestDialogTest : public testsupport::StoryPlay {};

TEST_F(DemoQuestDialogTest, TheHermitTalksUntilHisLanternIsLitAndTheMinesQuestIsClearedStageByStage) {
    enterGame();
    ASSERT_TRUE(settleFully("location01"));
    clickTrigger(1);
    ASSERT_TRUE(settleFully("town"));
    clickTrigger(1);
    ASSERT_TRUE(settleFully("forest"));

    // The hermit's dialog to its end, his lantern lit.
    talkToTheHermit();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(stack(), (std::vector<std::string>{"location01", "town", "forest"}));

    // The mine's quest stage by stage, and out by its way back.
    clearTheMine();
    ASSERT_FALSE(HasFatalFailure());
    // The mine's way out leads on to the forest, as every location's way does.
    EXPECT_EQ(stack(), (std::vector<std::string>{"location01", "town", "forest", "mine", "forest"}));
}

}  // namespace
