// The trigger visualiser on a view of its own: its configuration with empty and missing
// scenes, its dormancy, the highlight cycle and its restart, the markers, and the apply
// animation with the held item's picture. What it draws is recorded, not rendered.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "drawing/fast_sprite.h"
#include "game_message.h"
#include "game_message_dispatcher.h"
#include "game_state/trigger_visualizer.h"
#include "game_state/view.h"
#include "log_capture.h"
#include "scene/scene_node.h"
#include "view_test_support.h"
#include "view_world_fixture.h"
#include "xml_test_files.h"

namespace {

using HOG::TriggerVisualizer;

// A node playing a ten-second loop, so that its time shows when it was last restarted.
const char kLoopScene[] =
    "<Scene><Object name=\"spark\">"
    "<Parameters X=\"0\" Y=\"0\" Z=\"0\" scaleX=\"1\" scaleY=\"1\" R=\"1\" G=\"1\" B=\"1\" A=\"1\" Enable=\"1\"/>"
    "<frames loop=\"1\">"
    "<frame StartFrame=\"0\"><Attributes X=\"0\" Y=\"0\" Z=\"0\" scaleX=\"1\" scaleY=\"1\" A=\"1\"/></frame>"
    "<frame StartFrame=\"240\"><Attributes X=\"0\" Y=\"0\" Z=\"0\" scaleX=\"1\" scaleY=\"1\" A=\"1\"/></frame>"
    "</frames></Object></Scene>";

// Two plain nodes reaching from (-10, -5) to (30, 15): an extent of 40 x 20.
const char kApplyScene[] =
    "<Scene><Object name=\"a\"><Parameters X=\"-10\" Y=\"-5\" Z=\"0\" scaleX=\"0\" scaleY=\"0\" Enable=\"1\"/></Object>"
    "<Object name=\"b\"><Parameters X=\"30\" Y=\"15\" Z=\"0\" scaleX=\"0\" scaleY=\"0\" Enable=\"1\"/></Object>"
    "</Scene>";

std::string config(const std::string& body) { return "<?xml version=\"1.0\"?><root>" + body + "</root>"; }

std::string animationList(const std::vector<std::string>& scenes) {
    std::vector<std::string> entries;
    for (const std::string& scene : scenes) entries.push_back(viewtest::key("sceneFile", scene));
    return viewtest::list("TriggerAnimations", entries);
}

// Five highlight entries as the demo has them (the third empty), a phase of 1 s and a
// hard-mode phase of 3 s.
std::string standardConfig() {
    return config(viewtest::key("TriggerVisualizingPhase", "1") +
                  viewtest::key("TriggerVisualizingPhaseHardcore", "3") +
                  animationList({"glow_a_xml", "glow_b_xml", "", "marker_a_xml", "marker_b_xml"}) +
                  viewtest::key("ItemApplingAnimation", "apply_xml"));
}

class FakeHost : public HOG::TriggerVisualizerHost {
public:
    bool isHardMode() const override { return hard; }
    bool isObjectCarried() const override { return carried; }
    bool isItemHeld() const override { return held; }
    QN::FastSprite* getHeldItemPicture() const override { return picture; }

    bool hard = false;
    bool carried = false;
    bool held = false;
    QN::FastSprite* picture = nullptr;
};

class RecordingVisualizer : public TriggerVisualizer {
public:
    using TriggerVisualizer::TriggerVisualizer;

    struct Drawn {
        std::string scene;
        QN::Vector2<float> position;
        float time;
    };
    struct Picture {
        QN::Vector2<float> position;
        QN::Vector2<float> scale;
    };
    std::vector<Drawn> drawn;
    std::vector<Picture> pictures;

protected:
    void renderAnimation(SG::ISceneNode* animation) override {
        drawn.push_back({animation->getName(), animation->getPosition(), animation->getMaxTime()});
    }
    void renderPicture(QN::FastSprite* picture) override {
        pictures.push_back({picture->getPosition(), picture->getScale()});
    }
};

class TypedTrigger : public viewfixture::PlainTrigger {
public:
    explicit TypedTrigger(HOG::TriggerType type) : mType(static_cast<int32_t>(type)) {}
    int32_t getType() const override { return mType; }

private:
    int32_t mType;
};

struct TriggerSpec {
    HOG::TriggerType type;
    float x, y;
    bool highlight;
    int32_t animation;
    bool enabled;
    bool dead;
};

class TriggerVisualizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"glow_a_xml", "glow_b_xml", "marker_a_xml", "marker_b_xml"})
            files.addFile(name, kLoopScene);
        files.addFile("apply_xml", kApplyScene);
        HOG::ViewDescription description;
        description.name = "room";
        description.position = QN::Vector2<float>(100.0f, 50.0f);
        view.initFromDescription(description);
    }
    void TearDown() override { view.unload(); }

    void addTriggers(const std::vector<TriggerSpec>& specs) {
        for (const TriggerSpec& spec : specs) {
            auto trigger = std::make_unique<TypedTrigger>(spec.type);
            trigger->setCenter(QN::Vector2<float>(spec.x, spec.y));
            trigger->setEnabled(spec.enabled);
            trigger->setDead(spec.dead);
            trigger->setHighlight(spec.highlight, spec.animation);
            view.addTrigger(trigger.get());
            triggers.push_back(std::move(trigger));
        }
        view.load();
    }
    std::unique_ptr<RecordingVisualizer> loaded(const std::string& text = standardConfig()) {
        files.addFile(TriggerVisualizer::kConfigName, text);
        auto visualizer = std::make_unique<RecordingVisualizer>(&host);
        visualizer->load();
        return visualizer;
    }
    // One game frame: the update, then the drawing over the view.
    void frame(RecordingVisualizer& visualizer, float dt) {
        visualizer.drawn.clear();
        visualizer.pictures.clear();
        visualizer.update(dt);
        visualizer.draw(&view);
    }

    xmltest::XmlEnvironment files;
    viewfixture::LuaViewHost viewHost;
    FakeHost host;
    HOG::View view;
    std::vector<std::unique_ptr<TypedTrigger>> triggers;
};

TEST_F(TriggerVisualizerTest, LoadsItsScenesByIndexKeepingEmptyAndMissingEntries) {
    files.addFile(
        TriggerVisualizer::kConfigName,
        config(viewtest::key("TriggerVisualizingPhase", "2") + viewtest::key("TriggerVisualizingPhaseHardcore", "0.5") +
               animationList({"glow_a_xml", "", "nowhere_xml", "marker_a_xml"}) +
               viewtest::key("ItemApplingAnimation", "apply_xml")));
    for (bool hard : {false, true}) {
        SCOPED_TRACE(hard);
        host.hard = hard;
        TriggerVisualizer visualizer(&host);
        EXPECT_FALSE(visualizer.isLoaded());
        visualizer.load();
        ASSERT_TRUE(visualizer.isLoaded());
        EXPECT_FALSE(visualizer.isEnabled());
        EXPECT_EQ(visualizer.getNormalPhase(), 2.0f);
        EXPECT_EQ(visualizer.getHardModePhase(), 0.5f);
        EXPECT_EQ(visualizer.getPhase(), hard ? 0.5f : 2.0f);
        // The first trigger comes after half a phase of the player's mode.
        EXPECT_EQ(visualizer.getTimer(), hard ? 0.25f : 1.0f);
        EXPECT_EQ(visualizer.getCurrentTrigger(), -1);
        const std::vector<SG::ISceneNode*>& animations = visualizer.getTriggerAnimations();
        ASSERT_EQ(animations.size(), 4u);
        EXPECT_EQ(animations[1], nullptr);
        EXPECT_EQ(animations[2], nullptr);
        for (size_t i : {0u, 3u}) {
            ASSERT_NE(animations[i], nullptr);
            EXPECT_TRUE(animations[i]->isPlaying());
            EXPECT_TRUE(animations[i]->getChild(0)->isPlaying());
        }
        ASSERT_NE(visualizer.getApplyAnimation(), nullptr);
        EXPECT_TRUE(visualizer.getApplyAnimation()->isPlaying());
        EXPECT_EQ(visualizer.getApplyAnimationSize().x, 40.0f);
        EXPECT_EQ(visualizer.getApplyAnimationSize().y, 20.0f);
        // A second load keeps what the first loaded.
        SG::ISceneNode* first = animations[0];
        visualizer.load();
        EXPECT_EQ(visualizer.getTriggerAnimations().size(), 4u);
        EXPECT_EQ(visualizer.getTriggerAnimations()[0], first);
        visualizer.unload();
        EXPECT_FALSE(visualizer.isLoaded());
        EXPECT_TRUE(visualizer.getTriggerAnimations().empty());
        EXPECT_EQ(visualizer.getApplyAnimation(), nullptr);
    }
}

TEST_F(TriggerVisualizerTest, AMissingOrSparseConfigurationFallsBackOrStaysUnloaded) {
    addTriggers({{HOG::TriggerType::TT_AREA, 10, 10, true, 0, true, false}});
    struct Case {
        const char* what;
        bool file;
        std::string text;
        bool loaded;
        size_t animations;
    };
    const Case cases[] = {
        {"no file", false, "", false, 0},
        {"no keys", true, config(""), true, 0},
        {"a list only", true, config(animationList({"glow_a_xml"})), true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is there from the second case on.
        if (c.file) files.addFile(TriggerVisualizer::kConfigName, c.text);
        LogCapture log;
        RecordingVisualizer visualizer(&host);
        visualizer.load();
        EXPECT_EQ(visualizer.isLoaded(), c.loaded);
        EXPECT_EQ(log.contains("Failed to load 'trigger_visualizer_config_xml'"), !c.loaded);
        EXPECT_EQ(visualizer.getNormalPhase(), 1.0f);
        EXPECT_EQ(visualizer.getHardModePhase(), 1.0f);
        EXPECT_EQ(visualizer.getTriggerAnimations().size(), c.animations);
        EXPECT_EQ(visualizer.getApplyAnimation(), nullptr);
        EXPECT_EQ(visualizer.getApplyAnimationSize().x, 0.0f);
        EXPECT_EQ(visualizer.getApplyAnimationSize().y, 0.0f);
        // Unloaded, it ignores the view change and draws nothing even when enabled.
        visualizer.setEnabledForTesting(true);
        visualizer.onMessage(HOG::GameMessage(HOG::GMT_ACTIVE_VIEW_CHANGED));
        // A reset would have set half a phase.
        EXPECT_EQ(visualizer.getTimer(), c.loaded ? 0.5f : 0.0f);
        for (int i = 0; i < 3; ++i) frame(visualizer, 1.0f);
        EXPECT_EQ(visualizer.drawn.size(), c.animations);
    }
}

TEST_F(TriggerVisualizerTest, StaysDormantUntilEnabled) {
    addTriggers({{HOG::TriggerType::TT_AREA, 10, 10, true, 0, true, false},
                 {HOG::TriggerType::TT_AREA, 20, 20, true, 3, true, false}});
    auto visualizer = loaded();
    SG::ISceneNode* glow = visualizer->getTriggerAnimations()[0];
    for (int i = 0; i < 4; ++i) frame(*visualizer, 1.0f);
    EXPECT_TRUE(visualizer->drawn.empty());
    EXPECT_EQ(visualizer->getTimer(), 0.5f);
    EXPECT_EQ(glow->getMaxTime(), 0.0f);
    // Its scenes stay loaded and playing, ready for the day something enables it.
    EXPECT_TRUE(glow->isPlaying());
    visualizer->setEnabledForTesting(true);
    frame(*visualizer, 1.0f);
    EXPECT_EQ(visualizer->drawn.size(), 2u);
    EXPECT_EQ(glow->getMaxTime(), 0.0f) << "restarted as the first trigger's";
}

// Which triggers take their turn: in list order from the first, wrapping round; each for
// the phase and the frame that passes it, the first after half a phase. Triggers that are
// off, dead, not highlighted or without an animation are passed over; the markers show
// on theirs in every frame and never take a turn.
TEST_F(TriggerVisualizerTest, HighlightsOneTriggerAfterAnotherAndMarkersAllTheTime) {
    addTriggers({
        {HOG::TriggerType::TT_AREA, 10, 20, true, 0, true, false},         // 0: takes turns
        {HOG::TriggerType::TT_ITEM, 30, 40, false, 0, true, false},        // 1: not highlighted
        {HOG::TriggerType::TT_TRANSITION, 50, 60, true, 1, true, false},   // 2: takes turns
        {HOG::TriggerType::TT_AREA, 70, 80, true, 0, false, false},        // 3: off
        {HOG::TriggerType::TT_OBJECT, 90, 100, true, 3, true, false},      // 4: a marker
        {HOG::TriggerType::TT_AREA, 110, 120, true, 1, true, true},        // 5: dead
        {HOG::TriggerType::TT_ANIMATION, 130, 140, true, 2, true, false},  // 6: an empty entry
        {HOG::TriggerType::TT_AREA, 150, 160, true, 9, true, false},       // 7: past the list
        {HOG::TriggerType::TT_HOS_ITEM, 170, 180, true, -1, true, false},  // 8: no animation
        {HOG::TriggerType::TT_ITEM, 190, 200, true, 0, true, false},       // 9: takes turns
    });
    auto visualizer = loaded();
    visualizer->setEnabledForTesting(true);
    // At 1/8 s a frame the timer passes 1 s after 4 frames, then after 9 at each turn.
    struct Turn {
        int firstFrame;
        int trigger;
        const char* scene;
        float x, y;
    };
    const Turn turns[] = {{1, -1, "", 0, 0},
                          {5, 0, "glow_a_xml", 110, 70},
                          {14, 2, "glow_b_xml", 150, 110},
                          {23, 9, "glow_a_xml", 290, 250},
                          {32, 0, "glow_a_xml", 110, 70},
                          {41, 2, "glow_b_xml", 150, 110}};
    int turn = 0;
    for (int f = 1; f < 50; ++f) {
        SCOPED_TRACE(f);
        if (turn + 1 < static_cast<int>(std::size(turns)) && f == turns[turn + 1].firstFrame) ++turn;
        frame(*visualizer, 0.125f);
        const Turn& t = turns[turn];
        ASSERT_EQ(visualizer->getCurrentTrigger(), t.trigger);
        // The highlight first (in list order before it, or after it), and the marker.
        std::vector<std::string> scenes;
        for (const RecordingVisualizer::Drawn& d : visualizer->drawn) scenes.push_back(d.scene);
        std::vector<std::string> expected;
        if (t.trigger >= 0 && t.trigger < 4) expected.push_back(t.scene);
        expected.push_back("marker_a_xml");
        if (t.trigger > 4) expected.push_back(t.scene);
        ASSERT_EQ(scenes, expected);
        for (const RecordingVisualizer::Drawn& d : visualizer->drawn) {
            if (d.scene == "marker_a_xml") {
                EXPECT_EQ(d.position.x, 190.0f);
                EXPECT_EQ(d.position.y, 150.0f);
                continue;
            }
            // At the trigger's centre on the view; restarted as its turn begins.
            EXPECT_EQ(d.position.x, t.x);
            EXPECT_EQ(d.position.y, t.y);
            EXPECT_FLOAT_EQ(d.time, 0.125f * static_cast<float>(f - t.firstFrame));
        }
    }
}

TEST_F(TriggerVisualizerTest, AViewChangeRestartsTheCycleWithThePhaseOfThePlayersMode) {
    addTriggers({{HOG::TriggerType::TT_AREA, 10, 20, true, 0, true, false},
                 {HOG::TriggerType::TT_AREA, 30, 40, true, 1, true, false}});
    HOG::GameMessageDispatcher dispatcher;
    for (bool hard : {false, true}) {
        SCOPED_TRACE(hard);
        host.hard = hard;
        auto visualizer = loaded();
        dispatcher.addListener(visualizer.get());
        visualizer->setEnabledForTesting(true);
        const float phase = hard ? 3.0f : 1.0f;
        // Half a phase to the first, a phase and a frame to the second.
        const int toSecond = static_cast<int>(phase * 0.5f / 0.125f) + 1 + static_cast<int>(phase / 0.125f) + 1;
        for (int f = 0; f < toSecond; ++f) frame(*visualizer, 0.125f);
        ASSERT_EQ(visualizer->getCurrentTrigger(), 1);
        // Other messages leave the turn as it is.
        dispatcher.dispatchMessage(HOG::GameMessage(HOG::GMT_VIEW_ACTIVATED));
        EXPECT_EQ(visualizer->getCurrentTrigger(), 1);
        dispatcher.dispatchMessage(HOG::GameMessage(HOG::GMT_ACTIVE_VIEW_CHANGED));
        EXPECT_EQ(visualizer->getCurrentTrigger(), -1);
        EXPECT_EQ(visualizer->getTimer(), phase * 0.5f);
        const int toFirst = static_cast<int>(phase * 0.5f / 0.125f) + 1;
        for (int f = 1; f < toFirst; ++f) frame(*visualizer, 0.125f);
        EXPECT_EQ(visualizer->getCurrentTrigger(), -1);
        frame(*visualizer, 0.125f);
        EXPECT_EQ(visualizer->getCurrentTrigger(), 0);
    }
}

TEST_F(TriggerVisualizerTest, ANullTriggerEndsTheSearchForTheNext) {
    addTriggers({{HOG::TriggerType::TT_AREA, 10, 20, true, 0, true, false}});
    view.addTrigger(nullptr);
    addTriggers({{HOG::TriggerType::TT_AREA, 30, 40, true, 0, true, false}});
    auto visualizer = loaded();
    visualizer->setEnabledForTesting(true);
    for (int f = 0; f < 5; ++f) frame(*visualizer, 0.125f);
    ASSERT_EQ(visualizer->getCurrentTrigger(), 0);
    for (int f = 0; f < 9; ++f) frame(*visualizer, 0.125f);
    EXPECT_EQ(visualizer->getCurrentTrigger(), -1);
    EXPECT_TRUE(visualizer->drawn.empty());
}

// While the cursor carries an object or holds an item, the cycle stands at its start and
// every area and item trigger that takes part shows the apply animation centred on it;
// a held item's picture is drawn over each at half size, and only a held item with a
// picture shows anything.
TEST_F(TriggerVisualizerTest, ACarriedObjectOrHeldItemShowsWhereItCouldGo) {
    addTriggers({
        {HOG::TriggerType::TT_AREA, 10, 20, true, 0, true, false},
        {HOG::TriggerType::TT_ITEM, 30, 40, true, -1, true, false},
        {HOG::TriggerType::TT_TRANSITION, 50, 60, true, 0, true, false},
        {HOG::TriggerType::TT_OBJECT, 70, 80, true, 3, true, false},
        {HOG::TriggerType::TT_ITEM, 90, 100, false, 0, true, false},
        {HOG::TriggerType::TT_AREA, 110, 120, true, 0, true, true},
    });
    QN::FastSprite picture;
    picture.setSize(QN::Vector2<float>(40.0f, 24.0f));
    struct Case {
        const char* what;
        bool carried;
        bool held;
        bool withPicture;
        size_t animations;
        size_t pictures;
    };
    const Case cases[] = {
        {"carried object", true, false, false, 2, 0},
        {"held item", false, true, true, 2, 2},
        {"held item without a picture", false, true, false, 0, 0},
        {"both", true, true, true, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto visualizer = loaded();
        visualizer->setEnabledForTesting(true);
        for (int f = 0; f < 5; ++f) frame(*visualizer, 0.125f);
        ASSERT_EQ(visualizer->getCurrentTrigger(), 0);
        host.carried = c.carried;
        host.held = c.held;
        host.picture = c.withPicture ? &picture : nullptr;
        for (int f = 0; f < 20; ++f) frame(*visualizer, 0.125f);
        EXPECT_EQ(visualizer->getCurrentTrigger(), -1);
        EXPECT_EQ(visualizer->getTimer(), 0.5f);
        ASSERT_EQ(visualizer->drawn.size(), c.animations);
        ASSERT_EQ(visualizer->pictures.size(), c.pictures);
        const float points[2][2] = {{110, 70}, {130, 90}};
        for (size_t i = 0; i < c.animations; ++i) {
            EXPECT_EQ(visualizer->drawn[i].scene, "apply_xml");
            EXPECT_EQ(visualizer->drawn[i].position.x, points[i][0] - 20.0f);
            EXPECT_EQ(visualizer->drawn[i].position.y, points[i][1] - 10.0f);
        }
        for (size_t i = 0; i < c.pictures; ++i) {
            EXPECT_EQ(visualizer->pictures[i].position.x, points[i][0] - 10.0f);
            EXPECT_EQ(visualizer->pictures[i].position.y, points[i][1] - 6.0f);
            EXPECT_EQ(visualizer->pictures[i].scale.x, 0.5f);
            EXPECT_EQ(visualizer->pictures[i].scale.y, 0.5f);
        }
        EXPECT_EQ(picture.getScale().x, 1.0f);
        EXPECT_EQ(picture.getScale().y, 1.0f);
        // Let go, the cycle begins again from the first trigger after half a phase.
        host.carried = false;
        host.held = false;
        for (int f = 0; f < 4; ++f) frame(*visualizer, 0.125f);
        EXPECT_EQ(visualizer->getCurrentTrigger(), -1);
        frame(*visualizer, 0.125f);
        EXPECT_EQ(visualizer->getCurrentTrigger(), 0);
    }
}

TEST_F(TriggerVisualizerTest, PointsFollowTheViewsZoomAndAnUnloadedViewGetsNothing) {
    auto configManager = viewtest::workspaceConfig(files, 800, 600);
    addTriggers({{HOG::TriggerType::TT_AREA, 200, 100, true, 0, true, false}});
    auto loadedOne = loaded();
    RecordingVisualizer& visualizer = *loadedOne;
    visualizer.setEnabledForTesting(true);
    view.setZoom(2.0f);
    view.updateTransform();
    for (int f = 0; f < 5; ++f) frame(visualizer, 0.125f);
    // (100, 50) + (200, 100) is 100 left and 150 above the middle: twice as far when zoomed.
    ASSERT_EQ(visualizer.drawn.size(), 1u);
    EXPECT_FLOAT_EQ(visualizer.drawn[0].position.x, 200.0f);
    EXPECT_FLOAT_EQ(visualizer.drawn[0].position.y, 0.0f);
    view.unload();
    frame(visualizer, 0.125f);
    EXPECT_TRUE(visualizer.drawn.empty());
    visualizer.draw(nullptr);
    EXPECT_TRUE(visualizer.drawn.empty());
}

}  // namespace
