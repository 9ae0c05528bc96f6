// The demo played through its views with the view streamer's thread running: scripted
// clicks and script calls move the player, and every view comes in through streaming. At
// each place the stack, the views loaded around the top view, the visits, the inventory and
// the triggers are checked. The game is entered through the main menu, and items are
// picked from the inventory panel with the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "demo_play.h"
#include "inventory_item_factory.h"
#include "scene/scene_node.h"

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
    void setStreamingDepth(uint32_t depth) {
        QN::ScopedLock lock(&mGame->getViewStreamer().getStateMutex());
        mGame->getViewStreamer().setMaxStreamingDepth(depth);
    }
};

TEST_F(DemoStreamingTest, TheStoryPlayedThroughWithEveryViewStreamedAroundThePlayer) {
    enterGame();
    // The streamer's depth is the demo's configuration.
    EXPECT_EQ(mGame->getViewStreamer().getMaxStreamingDepth(), 3u);
    expectStreamedAround("location01");

    // The way into the town, with the fades.
    clickTrigger(1);
    ASSERT_TRUE(settleOn("town"));
    EXPECT_EQ(stack(), (std::vector<std::string>{"location01", "town"}));
    EXPECT_EQ(view("town")->getVisitCount(), 1);
    EXPECT_EQ(luaValue("demo_world.visits[\"town\"]"), "1");
    EXPECT_EQ(luaValue("demo_world.active"), "town");
    // The first view is behind the town now and nobody's neighbour: it goes.
    expectStreamedAround("town");
    EXPECT_FALSE(view("location01")->isLoaded());
    // The door is locked and the way to the gallery behind it shut.
    EXPECT_FALSE(trigger("town", 5)->isEnabled());
    EXPECT_FALSE(trigger("town", 3)->isEnabled());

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

    // The key on the desk is taken and carried to the box, which opens and gives the
    // gallery key.
    EXPECT_FALSE(carries("key"));
    SG::ISceneNode* key = SG::findNode("desk_key", view("town-desk")->getScene());
    ASSERT_NE(key, nullptr);
    const QN::Vector2<float> onTheDesk = key->getWorldPosition();
    clickTrigger(2);
    EXPECT_EQ(mMessages.count(HOG::GMT_OBJECT_TAKEN), 1);
    EXPECT_EQ(luaValue("demo_world.story.key_taken"), "true");
    int boxX = 0, boxY = 0;
    triggerPoint(3, &boxX, &boxY);
    frame(boxX, boxY, false);
    EXPECT_GT((key->getWorldPosition() - onTheDesk).length(), 50.0f) << "the key does not follow the pointer";
    clickTrigger(3);
    // The box gives the key, shown in the item window until the player closes it.
    closeItemWindow();
    ASSERT_TRUE(settleOn("town-desk"));
    EXPECT_TRUE(carries("key"));
    EXPECT_EQ(mMessages.named(HOG::GMT_ITEM_ADDED), (std::vector<std::string>{"key"}));
    EXPECT_EQ(luaValue("demo_world.story.box_opened"), "true");
    EXPECT_TRUE(trigger("town-desk", 3)->isDead());
    EXPECT_FALSE(trigger("town-desk", 2)->isEnabled());
    EXPECT_FALSE(key->isEnabled());
    EXPECT_TRUE(trigger("town", 5)->isEnabled());

    // Back in the town, where the door opens and the way to the gallery with it.
    clickTrigger(0);
    ASSERT_TRUE(settleOn("town"));
    EXPECT_EQ(view("town")->getVisitCount(), 2);
    clickTrigger(5);
    ASSERT_TRUE(settleOn("town"));
    EXPECT_EQ(luaValue("demo_world.story.door_opened"), "true");
    EXPECT_TRUE(trigger("town", 5)->isDead());
    EXPECT_TRUE(trigger("town", 3)->isEnabled());

    // The forest first: its way into the cave is still closed.
    clickTrigger(1);
    ASSERT_TRUE(settleOn("forest"));
    expectStreamedAround("forest");
    EXPECT_FALSE(trigger("forest", 1)->isEnabled());
    mMessages.clear();
    clickTrigger(1);
    for (int i = 0; i < 60; ++i) frame(10, 10, false);
    EXPECT_EQ(stack().back(), "forest");
    EXPECT_EQ(mMessages.count(HOG::GMT_ACTIVE_VIEW_CHANGED), 0);

    // Through the town and the open door into the gallery; the gallery key, picked from the
    // inventory panel, opens the cabinet: the oil can, and the cave opens.
    clickTrigger(0);
    ASSERT_TRUE(settleOn("town"));
    clickTrigger(3);
    ASSERT_TRUE(settleOn("gallery"));
    expectStreamedAround("gallery");
    EXPECT_EQ(stack().back(), "gallery");
    EXPECT_EQ(stack().size(), 5u);
    mMessages.clear();
    select("key");
    ASSERT_FALSE(HasFatalFailure());
    clickTrigger(2);
    // The cabinet gives the oil can.
    closeItemWindow();
    ASSERT_TRUE(settleOn("gallery"));
    EXPECT_FALSE(carries("key"));
    EXPECT_TRUE(carries("oil_can"));
    EXPECT_TRUE(trigger("gallery", 2)->isDead());
    EXPECT_EQ(luaValue("demo_world.story.cabinet_opened"), "true");
    EXPECT_TRUE(trigger("forest", 1)->isEnabled());
    EXPECT_EQ(mMessages.count(HOG::GMT_TRIGGER_STATE_CHANGED), 1);

    // Back to the forest and into the cave, where the oil lights the lamp: the goal.
    clickTrigger(0);
    ASSERT_TRUE(settleOn("town"));
    clickTrigger(1);
    ASSERT_TRUE(settleOn("forest"));
    clickTrigger(1);
    ASSERT_TRUE(settleOn("cave"));
    expectStreamedAround("cave");
    EXPECT_EQ(view("cave")->getVisitCount(), 1);
    select("oil_can");
    ASSERT_FALSE(HasFatalFailure());
    clickTrigger(1);
    ASSERT_TRUE(settleOn("cave"));
    // The can holds oil for three uses; one is spent.
    EXPECT_TRUE(carries("oil_can"));
    EXPECT_TRUE(trigger("cave", 1)->isDead());
    EXPECT_EQ(luaValue("demo_world.story.done"), "true");
    EXPECT_EQ(luaValue("gGame.getViewStateS(\"cave\", 0)"), "1");

    // The mine's way is dead; a script call takes the player there without fades.
    ASSERT_EQ(runLua("gGame.openViewImmediatly(\"mine\")"), "");
    ASSERT_TRUE(settleOn("mine"));
    expectStreamedAround("mine");
    EXPECT_EQ(luaValue("demo_world.active"), "mine");
    // Each arrival counted one visit, in the view and in the scripts alike.
    const std::vector<std::pair<const char*, int>> visits = {
        {"town", 4}, {"town-desk", 1}, {"forest", 2}, {"gallery", 1}, {"cave", 1}, {"mine", 1}};
    for (const auto& [name, count] : visits) {
        EXPECT_EQ(view(name)->getVisitCount(), count) << name;
        EXPECT_EQ(luaValue(std::string("demo_world.visits[\"") + name + "\"]"), std::to_string(count)) << name;
    }
}

TEST_F(DemoStreamingTest, AShallowerDepthUnloadsTheViewsBeyondItWhileThePlayerMoves) {
    enterGame();
    setStreamingDepth(1);
    clickTrigger(1);
    ASSERT_TRUE(settleOn("town"));
    expectStreamedAround("town");
    EXPECT_EQ(loadedViews(), (std::vector<std::string>{"town", "town-desk", "forest", "gallery"}));
    clickTrigger(1);
    ASSERT_TRUE(settleOn("forest"));
    expectStreamedAround("forest");
    EXPECT_EQ(loadedViews(), (std::vector<std::string>{"town", "forest", "cave", "mine", "hermit"}));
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
