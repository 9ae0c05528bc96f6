// The demo played through the real application: from "town" to "forest" and back through
// their transitions, clicked through the scripted input source, with the fades, on the
// fixed game clock and with the view streamer's thread loading the views.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo_play.h"

namespace {

using DemoPlayTest = testsupport::DemoPlayTest;

TEST_F(DemoPlayTest, TownToForestAndBackThroughTheTransitionsWithTheFades) {
    enterGame();
    mGame->openView("town");
    ASSERT_TRUE(settleOn("town"));
    mMessages.clear();

    // The transition on the right of the town leads to the forest, after the fade out.
    click(1250, 420);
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
    click(100, 420);
    ASSERT_TRUE(settleOn("town"));
    EXPECT_EQ(stack(), (std::vector<std::string>{"location01", "town", "forest", "town"}));
    EXPECT_EQ(mMessages.count(HOG::GMT_ACTIVE_VIEW_CHANGED), 1);
    EXPECT_FALSE(view("forest")->isActive());
    // Both views came in through the streamer's thread, and stay loaded as neighbours.
    EXPECT_TRUE(view("forest")->isLoaded());
    EXPECT_TRUE(view("town")->isLoaded());
}

}  // namespace
