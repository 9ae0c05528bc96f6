// Movies in the running game: a new player's intro when the main menu's Play and the
// difficulty window's OK enter the game the first time (not again when Play continues it),
// and a movie a script plays, each skipped with a press on its label.
#include <gtest/gtest.h>

#include <string>

#include "demo_play.h"
#include "menus/difficult_selection_window.h"
#include "menus/main_menu.h"
#include "profile_system.h"
#include "video/video_player.h"

namespace {

class DemoMovieTest : public testsupport::DemoPlayTest {
protected:
    QN::VideoPlayer* player() { return mApp->getVideoPlayer(); }
};

TEST_F(DemoMovieTest, ANewPlayerSeesTheIntroOnceAndAScriptPlaysAMovie) {
    startTheApplication();
    ASSERT_FALSE(HasFatalFailure());
    mGame->setViewStopwatch(&mStopwatch);
    ASSERT_TRUE(reachMainMenu());
    nameTheFirstPlayer();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(mGame->getProfiles().getCurrentProfile()->mGameBegin, 1);
    clickMenu(kMenuPlayX, kMenuPlayY);
    pickDifficulty(testsupport::Difficulty::kCasual);
    ASSERT_FALSE(HasFatalFailure());

    // Entering the game the first time queues the intro, which holds the game's frames.
    int okX = 0, okY = 0;
    centreOf(HOG::MainMenu::getInstance()->getDifficultyWindow()->getWindow()->findChild("btn_ok"), &okX, &okY);
    click(okX, okY);
    ASSERT_TRUE(isState("Game")) << "OK did not start the game";
    EXPECT_EQ(mGame->getProfiles().getCurrentProfile()->mGameBegin, 0);
    ASSERT_EQ(player()->getQueuedCount(), 1);
    EXPECT_STREQ(player()->getMovie(0).videoFile, "intro_ogv");
    const float autosave = mGame->mAutosaveElapsed;
    frame(10, 10, false);
    ASSERT_TRUE(holdMovieClock());
    for (int i = 0; i < 10; ++i) frame(10, 10, false);
    EXPECT_TRUE(mApp->isMoviePlaying());
    EXPECT_EQ(player()->getCurrentIndex(), 0);
    EXPECT_EQ(mGame->mAutosaveElapsed, autosave);
    EXPECT_EQ(skipMovies(), 1);
    EXPECT_FALSE(mApp->isMoviePlaying());
    ASSERT_TRUE(settleOn("location01"));

    // Out to the main menu and back by Play: the game has begun, so no intro.
    leaveForTheMainMenu();
    ASSERT_FALSE(HasFatalFailure());
    click(kMenuPlayX, kMenuPlayY);
    ASSERT_TRUE(isState("Game")) << "Play did not continue the game";
    EXPECT_EQ(player()->getQueuedCount(), 0);
    frame(10, 10, false);
    EXPECT_FALSE(mApp->isMoviePlaying());
    ASSERT_TRUE(settleOn("location01"));

    // A script's movie is queued as a task and reaches the player at the next frame.
    ASSERT_EQ(runLua("gGame.playMovie(\"movie_intro_xml\")"), "");
    EXPECT_EQ(player()->getQueuedCount(), 0);
    frame(10, 10, false);
    EXPECT_EQ(player()->getQueuedCount(), 1);
    frame(10, 10, false);
    ASSERT_TRUE(holdMovieClock());
    EXPECT_EQ(skipMovies(), 1);
    ASSERT_TRUE(settleOn("location01"));
}

}  // namespace
