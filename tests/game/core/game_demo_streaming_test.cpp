// The demo played through its views with the view streamer's thread running: scripted
// clicks and script calls move the player, and every view comes in through streaming. At
// each place the stack, the views loaded around the top view, the visits, the inventory and
// the triggers are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "demo_play.h"
#include "inventory_item_factory.h"

namespace {

class DemoStreamingTest : public testsupport::DemoPlayTest {
protected:
    // The views within the streamer's depth of the top view through the neighbour lists,
    // and those that keep their resources, in database order.
    std::vector<std::string> expectedAround(const char* topName, uint32_t depth) {
        std::map<const HOG::View*, uint32_t> distance;
        std::deque<const HOG::View*> open;
        const HOG::View* top = view(topName);
        distance[top] = 0;
        open.push_back(top);
        while (!open.empty()) {
            const HOG::View* at = open.front();
            open.pop_front();
            if (distance[at] >= depth) continue;
            for (int32_t i = 0; i < at->getNeighbourCount(); ++i) {
                const HOG::View* next = at->getNeighbour(i);
                if (distance.count(next) != 0) continue;
                distance[next] = distance[at] + 1;
                open.push_back(next);
            }
        }
        std::vector<std::string> names;
        for (const HOG::View* each : mGame->getViewFactory()->getViews()) {
            if (distance.count(each) != 0 || each->getDoNotUnloadResources()) names.push_back(each->getName());
        }
        return names;
    }
    // Once the streamer has caught up: the loaded views are exactly those around the top.
    void expectStreamedAround(const char* topName) {
        ASSERT_TRUE(settleStreaming()) << "streaming around " << topName;
        EXPECT_EQ(loadedViews(), expectedAround(topName, mGame->getViewStreamer().getMaxStreamingDepth()))
            << "around " << topName;
    }
    bool carries(const char* item) { return mGame->getInventory().isItemPresent(item); }
    HOG::IBaseAreaTrigger* trigger(const char* viewName, int32_t id) { return view(viewName)->findTrigger(id); }
    void setStreamingDepth(uint32_t depth) {
        QN::ScopedLock lock(&mGame->getViewStreamer().getStateMutex());
        mGame->getViewStreamer().setMaxStreamingDepth(depth);
    }
};

TEST_F(DemoStreamingTest, ThePlayThroughReachesEveryPlaceThroughStreamingWithTheStackVisitsItemsAndTriggers) {
    enterGame();
    // Double-clicks are timed on the game clock: the door and the passage behind it are
    // clicked at the same place a second apart.
    mGame->setViewStopwatch(&mStopwatch);
    // The streamer's depth is the demo's configuration.
    EXPECT_EQ(mGame->getViewStreamer().getMaxStreamingDepth(), 3u);
    expectStreamedAround("location01");

    // A script call opens the town with the fades.
    ASSERT_EQ(runLua("gGame.openView(\"town\")"), "");
    ASSERT_TRUE(settleOn("town"));
    EXPECT_EQ(stack(), (std::vector<std::string>{"location01", "town"}));
    EXPECT_EQ(view("town")->getVisitCount(), 1);
    EXPECT_EQ(luaValue("demo_world.visits[\"town\"]"), "1");
    EXPECT_EQ(luaValue("demo_world.active"), "town");
    // The first view is behind the town now and nobody's neighbour: it goes.
    expectStreamedAround("town");
    EXPECT_FALSE(view("location01")->isLoaded());

    // The desk: a close-up over the town, which stays loaded and drawn under it.
    mMessages.clear();
    clickTrigger(2);
    ASSERT_TRUE(settleOn("town-desk"));
    EXPECT_EQ(stack(), (std::vector<std::string>{"location01", "town", "town-desk"}));
    EXPECT_EQ(mMessages.named(HOG::GMT_VIEW_ACTIVATED), (std::vector<std::string>{"town-desk"}));
    EXPECT_TRUE(view("town")->isLoaded());
    HOG::View* visible[HOG::Game::kMaxVisibleViews];
    ASSERT_EQ(mGame->collectVisibleViews(visible), 2);
    EXPECT_EQ(visible[1], view("town"));
    expectStreamedAround("town-desk");

    // The object on the desk is taken and put where the key lies: the key comes out.
    EXPECT_FALSE(carries("key"));
    clickTrigger(2);
    EXPECT_EQ(mGame->mTakenObjectId, 2);
    EXPECT_EQ(mMessages.count(HOG::GMT_OBJECT_TAKEN), 1);
    clickTrigger(3);
    ASSERT_TRUE(settleOn("town-desk"));
    EXPECT_TRUE(carries("key"));
    EXPECT_EQ(mMessages.named(HOG::GMT_ITEM_ADDED), (std::vector<std::string>{"key"}));
    EXPECT_TRUE(trigger("town-desk", 3)->isDead());
    EXPECT_FALSE(trigger("town-desk", 3)->isEnabled());
    EXPECT_FALSE(trigger("town-desk", 2)->isEnabled());
    EXPECT_EQ(mGame->mTakenObjectId, -1);

    // Back to the town through the desk's way back; the key opened its door, which leads
    // into the gallery once it has opened.
    clickTrigger(0);
    ASSERT_TRUE(settleOn("town"));
    EXPECT_EQ(view("town")->getVisitCount(), 2);
    clickTrigger(5);
    ASSERT_TRUE(settleOn("town"));
    EXPECT_TRUE(trigger("town", 3)->isEnabled());
    clickTrigger(3);
    ASSERT_TRUE(settleOn("gallery"));
    expectStreamedAround("gallery");
    EXPECT_EQ(stack().back(), "gallery");
    EXPECT_LE(stack().size(), 5u);

    // The key, held as the inventory panel hands it over, opens the gallery's case.
    mGame->setActiveInventoryItem(mGame->getItemDefinitions().findItem("key"));
    clickTrigger(2);
    ASSERT_TRUE(settleOn("gallery"));
    EXPECT_FALSE(carries("key"));
    EXPECT_TRUE(carries("oil_can"));
    EXPECT_TRUE(trigger("gallery", 2)->isDead());

    // Back to the town and on to the forest. The case's opening opened the way to the cave;
    // a script call closes it again, and closed it takes no click.
    clickTrigger(0);
    ASSERT_TRUE(settleOn("town"));
    clickTrigger(1);
    ASSERT_TRUE(settleOn("forest"));
    expectStreamedAround("forest");
    EXPECT_TRUE(trigger("forest", 1)->isEnabled());
    ASSERT_EQ(runLua("gView.setTriggerEnabledS(\"forest\", 1, false)"), "");
    EXPECT_FALSE(trigger("forest", 1)->isEnabled());
    mMessages.clear();
    clickTrigger(1);
    for (int i = 0; i < 60; ++i) frame(10, 10, false);
    EXPECT_EQ(stack().back(), "forest");
    EXPECT_EQ(mMessages.count(HOG::GMT_ACTIVE_VIEW_CHANGED), 0);

    // A script call opens the way; the cave is reached through it.
    ASSERT_EQ(runLua("gView.setTriggerEnabledS(\"forest\", 1, true)"), "");
    EXPECT_TRUE(trigger("forest", 1)->isEnabled());
    EXPECT_EQ(mMessages.count(HOG::GMT_TRIGGER_STATE_CHANGED), 1);
    clickTrigger(1);
    ASSERT_TRUE(settleOn("cave"));
    expectStreamedAround("cave");
    EXPECT_EQ(view("cave")->getVisitCount(), 1);
    EXPECT_EQ(luaValue("demo_world.visits[\"cave\"]"), "1");

    // The mine's way is dead; a script call takes the player there without fades.
    ASSERT_EQ(runLua("gGame.openViewImmediatly(\"mine\")"), "");
    ASSERT_TRUE(settleOn("mine"));
    expectStreamedAround("mine");
    EXPECT_EQ(luaValue("demo_world.active"), "mine");
    // Every view the play-through stood in was visited once per arrival.
    EXPECT_EQ(luaValue("demo_world.visits[\"town\"]"), "3");
    EXPECT_EQ(luaValue("demo_world.visits[\"forest\"]"), "1");
    EXPECT_EQ(luaValue("demo_world.visits[\"gallery\"]"), "1");
}

TEST_F(DemoStreamingTest, AShallowerDepthUnloadsTheViewsBeyondItWhileThePlayerMoves) {
    enterGame();
    setStreamingDepth(1);
    ASSERT_EQ(runLua("gGame.openView(\"town\")"), "");
    ASSERT_TRUE(settleOn("town"));
    expectStreamedAround("town");
    EXPECT_EQ(loadedViews(), (std::vector<std::string>{"town", "town-desk", "forest", "gallery"}));
    clickTrigger(1);
    ASSERT_TRUE(settleOn("forest"));
    expectStreamedAround("forest");
    EXPECT_EQ(loadedViews(), (std::vector<std::string>{"town", "forest", "cave", "mine"}));
    // The views left behind went while the forest was being played.
    EXPECT_FALSE(view("town-desk")->isLoaded());
    EXPECT_FALSE(view("gallery")->isLoaded());
    // Depth 1 again from the forest's way back: the town and its own neighbours return.
    clickTrigger(0);
    ASSERT_TRUE(settleOn("town"));
    expectStreamedAround("town");
    EXPECT_TRUE(view("gallery")->isLoaded());
    EXPECT_FALSE(view("cave")->isLoaded());
}

}  // namespace
