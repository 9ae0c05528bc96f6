// The trigger visualiser in the running game on the demo: loaded with the game state from
// the demo's configuration and dormant, as nothing in the game enables it; enabled by the
// test on triggers it marks, it draws its ring on the trigger whose turn it is and its
// marker on another in every frame, starts again when the player goes to another view,
// and draws nothing once disabled again.
#include <gtest/gtest.h>

#include <cstdint>

#include "demo_play.h"
#include "game.h"
#include "game_state/base_area_trigger.h"
#include "game_state/trigger_visualizer.h"
#include "game_state/view.h"
#include "scene/scene_node.h"

namespace {

// The centre colours of the demo's ring (animation 0) and of its white marker (3)
// (content/visualizer.cmake).
constexpr uint32_t kRing = 0xFFD050u;
constexpr uint32_t kMarker = 0xFFFFFFu;

class DemoTriggerVisualizerTest : public testsupport::DemoPlayTest {
protected:
    // What is drawn at a trigger's centre on the top view.
    // Frames until the trigger at that index of the top view's list begins its turn (its
    // ring restarted, at full strength).
    bool playUntilTurnBegins(int index) {
        HOG::TriggerVisualizer& visualizer = mGame->getTriggerVisualizer();
        return playUntil([&] { return visualizer.getCurrentTrigger() == index && visualizer.getTimer() == 0.0f; }, 400);
    }
    uint32_t pixelAtCentre(HOG::IBaseAreaTrigger* trigger) {
        const QN::Vector2<float> p = HOG::TriggerVisualizer::screenPoint(mGame->getTopView(), trigger);
        return scenePixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }
};

TEST_F(DemoTriggerVisualizerTest, DormantInTheGameAndDrawnOverTheTopViewOnceEnabled) {
    enterGame();
    if (IsSkipped() || HasFatalFailure()) return;
    HOG::TriggerVisualizer& visualizer = mGame->getTriggerVisualizer();
    ASSERT_TRUE(visualizer.isLoaded());
    EXPECT_FALSE(visualizer.isEnabled());
    EXPECT_EQ(visualizer.getNormalPhase(), 2.0f);
    EXPECT_EQ(visualizer.getHardModePhase(), 3.0f);
    const std::vector<SG::ISceneNode*>& animations = visualizer.getTriggerAnimations();
    ASSERT_EQ(animations.size(), 5u);
    for (size_t i : {0u, 1u, 3u, 4u}) EXPECT_NE(animations[i], nullptr) << i;
    EXPECT_EQ(animations[2], nullptr);
    ASSERT_NE(visualizer.getApplyAnimation(), nullptr);
    EXPECT_EQ(visualizer.getApplyAnimationSize().x, 64.0f);
    EXPECT_EQ(visualizer.getApplyAnimationSize().y, 64.0f);

    ASSERT_TRUE(settleFully("location01"));
    // Dormant: the game's frames leave its timer where loading put it, even on a trigger
    // marked for it.
    HOG::View* start = mGame->getTopView();
    HOG::IBaseAreaTrigger* way = start->findTrigger(1);
    ASSERT_NE(way, nullptr);
    const uint32_t wayOwn = pixelAtCentre(way);
    way->setHighlight(true, 0);
    const float timer = visualizer.getTimer();
    for (int i = 0; i < 60; ++i) frame(10, 10, false);
    EXPECT_EQ(visualizer.getTimer(), timer);
    EXPECT_EQ(visualizer.getCurrentTrigger(), -1);
    EXPECT_EQ(pixelAtCentre(way), wayOwn);

    // Enabled, the way into the town gets its turn and the ring, at full strength as it
    // starts, on its centre.
    visualizer.setEnabledForTesting(true);
    ASSERT_TRUE(playUntilTurnBegins(0));
    EXPECT_TRUE(nearColour(pixelAtCentre(way), kRing, 6)) << std::hex << pixelAtCentre(way);

    // The player goes to the town: the new top view starts the cycle again, so the town's
    // marked trigger takes its turn half a phase after the town comes up.
    HOG::IBaseAreaTrigger* sky = trigger("town", 4);
    HOG::IBaseAreaTrigger* desk = trigger("town", 2);
    ASSERT_NE(sky, nullptr);
    ASSERT_NE(desk, nullptr);
    sky->setHighlight(true, 0);
    desk->setHighlight(true, HOG::TriggerVisualizer::kFirstMarker);
    clickTrigger(1);
    ASSERT_TRUE(playUntil([&] {
        HOG::View* top = mGame->getTopView();
        return top != nullptr && std::string(top->getName()) == "town";
    }));
    EXPECT_EQ(visualizer.getCurrentTrigger(), -1);
    EXPECT_LE(visualizer.getTimer(), visualizer.getPhase() * 0.5f + 0.05f);
    ASSERT_TRUE(settleFully("town"));
    HOG::View* town = mGame->getTopView();
    const int skyIndex = 3;
    ASSERT_EQ(town->getTriggers()[skyIndex], sky);
    ASSERT_TRUE(playUntilTurnBegins(skyIndex));
    EXPECT_TRUE(nearColour(pixelAtCentre(sky), kRing, 6)) << std::hex << pixelAtCentre(sky);
    // The marker is there in every frame, the turn or not.
    for (int i = 0; i < 150; ++i) {
        frame(10, 10, false);
        if (i % 30 != 0) continue;
        EXPECT_TRUE(nearColour(pixelAtCentre(desk), kMarker, 6)) << i << " " << std::hex << pixelAtCentre(desk);
        EXPECT_NE(visualizer.getCurrentTrigger(), 1);
    }

    // Disabled again, the town is drawn as it is.
    visualizer.setEnabledForTesting(false);
    frame(10, 10, false);
    EXPECT_FALSE(nearColour(pixelAtCentre(desk), kMarker, 6)) << std::hex << pixelAtCentre(desk);
    EXPECT_FALSE(nearColour(pixelAtCentre(sky), kRing, 6)) << std::hex << pixelAtCentre(sky);
    sky->setHighlight(false, -1);
    desk->setHighlight(false, -1);
    way->setHighlight(false, -1);
}

}  // namespace
