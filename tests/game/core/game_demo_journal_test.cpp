// The demo's journal, played through the real application by mouse: the story writes each
// journal record at its step and only once, and the journal lying in the town gives the
// HUD its book, which opens by itself, and is gone for good.
#include <gtest/gtest.h>

#include <string>

#include "demo_gallery_lock_groups_play.h"
#include "demo_play.h"
#include "demo_story_play.h"
#include "scene/scene_node.h"

namespace {

class DemoJournalTest : public testsupport::StoryPlay, public testsupport::GalleryLockGroupsPlay {
protected:
    // The records the story has written, as the bits it keeps in the town's state.
    std::string written() { return luaValue("gGame.getViewStateS(\"town\", 1)"); }
};

TEST_F(DemoJournalTest, EachRecordIsWrittenOnceAtItsStepAndTheTownsJournalGivesTheBookForGood) {
    // Into the town, the box opened, through the door: arrival, box and gallery.
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(written(), "7");
    EXPECT_TRUE(story("journal_arrival") && story("journal_box") && story("journal_gallery"));
    EXPECT_FALSE(story("journal_first_puzzle"));

    // The first puzzle solved, whichever room it is: the tall record.
    playLock();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(written(), "15");
    leaveForTheGallery();
    ASSERT_FALSE(HasFatalFailure());

    // Back in the town, entered again without a second arrival; the journal lies there
    // until the player picks it up, and the book is not the player's yet.
    clickTriggerAndRest(0);
    ASSERT_TRUE(settleFully("town"));
    EXPECT_EQ(written(), "15");
    HOG::ProfileOptions& options = mGame->getProfiles().getCurrentProfile()->mOptions;
    EXPECT_EQ(options.notebookButtonEnabled, 0);
    SG::ISceneNode* journal = node("journal");
    ASSERT_NE(journal, nullptr);
    EXPECT_TRUE(journal->isEnabled());
    const uint32_t lying = pixelUnder(6);
    // The book comes in and opens by itself over the town, its arrows turn its spreads, and
    // its HUD button closes it again.
    readTheJournal();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(options.notebookButtonEnabled, 1);
    EXPECT_FALSE(journal->isEnabled());
    EXPECT_NE(pixelUnder(6), lying) << "the journal is still drawn";

    // Out to the forest and back: the journal stays gone and nothing is written again.
    clickTriggerAndRest(1);
    ASSERT_TRUE(settleFully("forest"));
    clickTriggerAndRest(0);
    ASSERT_TRUE(settleFully("town"));
    EXPECT_TRUE(trigger("town", 6)->isDead());
    EXPECT_FALSE(node("journal")->isEnabled());
    EXPECT_EQ(written(), "15");
}

}  // namespace
