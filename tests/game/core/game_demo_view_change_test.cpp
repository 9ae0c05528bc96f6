// The demo played where view changes meet what the player carries and what the scripts
// do: the desk's key dropped as the desk closes and the desk streamed out and back, and a
// passage whose own handler locks view changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/animation.h"
#include "demo_play.h"
#include "scene/scene_node.h"

namespace {

class DemoViewChangeTest : public testsupport::DemoPlayTest {
protected:
    void setStreamingDepth(uint32_t depth) {
        QN::ScopedLock lock(&mGame->getViewStreamer().getStateMutex());
        mGame->getViewStreamer().setMaxStreamingDepth(depth);
    }
    // A point on the screen outside the top view's rectangle.
    void outsideTopView(int* x, int* y) {
        HOG::View* top = mGame->getTopView();
        ASSERT_NE(top, nullptr);
        const QN::Vector2<float> corner = top->getTransform().transform(top->getPosition());
        *x = static_cast<int>(corner.x) / 2;
        *y = static_cast<int>(corner.y) / 2;
        ASSERT_FALSE(top->containsPoint(QN::Vector2<float>(static_cast<float>(*x), static_cast<float>(*y))));
    }
};

// The key taken on the desk flies home when a click outside closes the desk; the desk is
// unloaded while the player is in the forest and comes back carrying nothing, and the key
// can be taken again.
TEST_F(DemoViewChangeTest, TheDesksKeyDroppedAsTheDeskClosesIsHomeWhenTheDeskComesBack) {
    enterGame();
    // One step of neighbours: the forest is far enough for the desk to go.
    setStreamingDepth(1);
    ASSERT_EQ(runLua("gGame.openView(\"town\")"), "");
    ASSERT_TRUE(settleOn("town"));
    clickTrigger(2);
    ASSERT_TRUE(settleOn("town-desk"));
    HOG::View* desk = view("town-desk");

    clickTrigger(2);
    ASSERT_EQ(mGame->mTakenObjectId, 2);
    ASSERT_NE(desk->getCarriedNode(), nullptr);
    EXPECT_EQ(luaValue("demo_world.story.key_taken"), "true");
    // The key follows the pointer away from its place.
    for (int i = 0; i < 5; ++i) frame(400, 200, false);

    int x = 0, y = 0;
    outsideTopView(&x, &y);
    click(x, y);
    ASSERT_TRUE(settleOn("town"));
    EXPECT_EQ(stack(), (std::vector<std::string>{"location01", "town"}));
    // Home, though the closed desk no longer flew it there, and the story heard of it.
    EXPECT_EQ(desk->getCarriedNode(), nullptr);
    EXPECT_FALSE(desk->getReturnAnimation()->isPlaying());
    EXPECT_EQ(luaValue("demo_world.story.key_taken"), "false");
    EXPECT_EQ(mGame->mTakenObjectId, -1);

    // On to the forest, where the streamer lets the desk go.
    clickTrigger(1);
    ASSERT_TRUE(settleOn("forest"));
    ASSERT_TRUE(settleStreaming());
    ASSERT_FALSE(desk->isLoaded());

    // Back over the desk with the pointer: it carries nothing.
    clickTrigger(0);
    ASSERT_TRUE(settleOn("town"));
    clickTrigger(2);
    ASSERT_TRUE(settleOn("town-desk"));
    for (int i = 0; i < 10; ++i) frame(300 + 40 * i, 150 + 20 * i, false);
    EXPECT_EQ(desk->getCarriedNode(), nullptr);
    EXPECT_EQ(mGame->mTakenObjectId, -1);

    // The key lies where it was and is taken again.
    clickTrigger(2);
    EXPECT_EQ(mGame->mTakenObjectId, 2);
    SG::ISceneNode* key = desk->getCarriedNode();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->getName(), "desk_key");
    EXPECT_EQ(luaValue("demo_world.story.key_taken"), "true");
}

// A passage whose "beforeActionDone" handler locks view changes is vetoed with nothing
// shown: no fade-out, no lock time, the game never busy. Unlocked, it leads on.
TEST_F(DemoViewChangeTest, APassageItsOwnHandlerLocksShowsNothing) {
    enterGame();
    ASSERT_EQ(runLua("gGame.openView(\"town\")"), "");
    ASSERT_TRUE(settleOn("town"));
    ASSERT_EQ(runLua("demo_world.on(\"town\", 1, \"beforeActionDone\", function() gView.lockViewChanging(true) end)"),
              "");
    // The fade-out that brought the player here has run its course.
    ASSERT_TRUE(playUntil([&] { return !mGame->getFadeOutEffect().isActive(); }));
    mMessages.clear();

    clickTrigger(1);
    EXPECT_EQ(mGame->mViewChangeLock, 1);
    for (int i = 0; i < 90; ++i) {
        EXPECT_FALSE(mGame->isBusy()) << "frame " << i;
        EXPECT_FALSE(mGame->getFadeOutEffect().isActive()) << "frame " << i;
        EXPECT_FALSE(mGame->getLockTimer().isRunning()) << "frame " << i;
        if (HasFailure()) break;
        frame(10, 10, false);
    }
    EXPECT_EQ(stack(), (std::vector<std::string>{"location01", "town"}));
    EXPECT_EQ(mMessages.count(HOG::GMT_ACTIVE_VIEW_CHANGED), 0);
    EXPECT_EQ(mGame->getTaskManager().getTaskCount(), 0);
    EXPECT_EQ(mGame->getTaskManager().getImmediateTaskCount(), 0);

    ASSERT_EQ(runLua("demo_world.on(\"town\", 1, \"beforeActionDone\", nil)"), "");
    ASSERT_EQ(runLua("gView.lockViewChanging(false)"), "");
    frame(10, 10, false);
    EXPECT_EQ(mGame->mViewChangeLock, 0);
    clickTrigger(1);
    EXPECT_TRUE(mGame->isBusy());
    ASSERT_TRUE(settleOn("forest"));
    EXPECT_EQ(mMessages.count(HOG::GMT_ACTIVE_VIEW_CHANGED), 1);
}

}  // namespace
