// Movies in the running game: a new player's intro when the game is entered the first time
// (not again), and a movie a script plays, each skipped with a press on its label.
#include <gtest/gtest.h>

#include <string>

#include "app_state_manager.h"
#include "demo_play.h"
#include "profile_system.h"
#include "video/video_player.h"

namespace {

class DemoMovieTest : public testsupport::DemoPlayTest {
protected:
    QN::VideoPlayer* player() { return mApp->getVideoPlayer(); }
};

TEST_F(DemoMovieTest, ANewPlayerSeesTheIntroOnceAndAScriptPlaysAMovie) {
    ASSERT_TRUE(mHome.made());
    mApp->onInit();
    HOG::AppStateManager* states = HOG::AppStateManager::getInstance();
    mGame = HOG::Game::getInstance();
    ASSERT_NE(mGame, nullptr);
    mGame->setViewStopwatch(&mStopwatch);
    ASSERT_EQ(mGame->getProfiles().getCurrentProfile()->mGameBegin, 1);

    // Entering the game the first time queues the intro, which holds the game's frames.
    states->setState("Game");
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

    // Out to the main menu and back: the game has begun, so no intro.
    states->setState("MainMenu");
    states->setState("Game");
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
