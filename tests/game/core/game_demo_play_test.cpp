// The demo played through the real application: from "town" to "forest" and back through
// their transitions, clicked through the scripted input source, with the fades, on the
// fixed game clock and with the view streamer's thread loading the views. The game is
// entered through the main menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo_play.h"

namespace {

using DemoPlayTest = testsupport::DemoPlayTest;

TEST_F(DemoPlayTest, TownToForestAndBackThroughTheTransitionsWithTheFades) {
    enterGame();
    clickTrigger(1);
    ASSERT_TRUE(settleOn("town"));
    mMessages.clear();

    // The transition on the right of the town leads to the forest, after the fade out.
    clickTrigger(1);
    EXPECT_TRUE(mGame->isBusy());
    // The fade out holds the change for its whole length, in frames of the game clock.
    const float fadeOut = mGame->getFadeOutEffect().getDuration();
    const int fadeFrames = static_cast<int>(fadeOut / testsupport::FixedGameClock::frameSeconds());
    for (int i = 0; i + 2 < fadeFrames; ++i) frame(10, 10, false);
    EXPECT_EQ(stack(), (std::vector<std::string>{"location01", "town"}));
    ASSERT_TRUE(settleOn("forest"));
    EXPECT_EQ(stack(), (std::vector<std::string>{"location01", "town", "forest"}));
    EXPECT_EQ(mMessages.count(HOG::GMT_ACTIVE_VIEW_CHANGED), 1);
    EXPECT_EQ(mMessages.named(HOG::GMT_VIEW_DEACTIVATED), (std::vector<std::string>{"town"}));
    EXPECT_EQ(mMessages.named(HOG::GMT_VIEW_ACTIVATED), (std::vector<std::string>{"forest"}));
    EXPECT_FALSE(view("town")->isActive());

    // The way back on the left of the forest.
    mMessages.clear();
    clickTrigger(0);
    ASSERT_TRUE(settleOn("town"));
    EXPECT_EQ(stack(), (std::vector<std::string>{"location01", "town", "forest", "town"}));
    EXPECT_EQ(mMessages.count(HOG::GMT_ACTIVE_VIEW_CHANGED), 1);
    EXPECT_FALSE(view("forest")->isActive());
    // Both views came in through the streamer's thread, and stay loaded as neighbours.
    EXPECT_TRUE(view("forest")->isLoaded());
    EXPECT_TRUE(view("town")->isLoaded());
}

// Two clicks on the town's sky: a double-click when their releases are at most a quarter of a
// second apart on the game clock (the camera takes the second one), two clicks otherwise.
TEST_F(DemoPlayTest, DoubleClicksOnALocationAreTimedOnTheGameClock) {
    enterGame();
    clickTrigger(1);
    ASSERT_TRUE(settleOn("town"));
    struct Case {
        int framesBetween;
        const char* clicks;
    };
    // Releases 32 and 16 frames apart (8/15 s, 4/15 s) and 5 frames apart (1/12 s); the
    // double-click comes last, as the zoom it starts moves the sky on the screen.
    for (const Case& c : {Case{30, "2"}, Case{14, "2"}, Case{3, "1"}}) {
        ASSERT_EQ(runLua("demo_world.story.sky_clicks = 0"), "");
        clickTrigger(4);
        for (int i = 0; i < c.framesBetween; ++i) frame();
        clickTrigger(4);
        EXPECT_EQ(luaValue("demo_world.story.sky_clicks"), c.clicks) << c.framesBetween << " frames between";
        // Long enough that the next case's first release is no double-click.
        for (int i = 0; i < 30; ++i) frame();
    }
}

}  // namespace
