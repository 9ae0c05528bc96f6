// The hidden-object scene on a view of real triggers: which items each refill lists, the
// triggers tied to an item, found items, misses and the penalty on the frames' own clock,
// the finish, and the configuration over the base values.
#include "game_state/hos_view_extension.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "data_readers/xml_oarchive.h"
#include "event_sound_player.h"
#include "foundation/object_factory.h"
#include "game_message_dispatcher.h"
#include "log_capture.h"
#include "lua_api/lua_integration.h"
#include "particles/particle_emitter_shapes.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "scene/scene_node.h"
#include "script_views.h"
#include "sound_fixture.h"
#include "trigger_world_recorder.h"

namespace {

using viewtest::events;
using viewtest::key;
using viewtest::list;
using viewtest::triggerEntry;
using viewtest::vectorKey;
using viewtest::viewEntry;
using Ids = std::vector<int32_t>;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int32_t kViewId = 3;

struct Item {
    int32_t id;
    int32_t group;
    bool dead;
};

// A hidden-object item 40 x 40 at (100 x id, 100), its node named after it.
std::string item(int32_t id, int32_t group = -1, bool dead = false, const std::string& more = std::string()) {
    std::string keys = key("enabled", "1") + key("dead", dead ? "1" : "0") +
                       key("HOSItemTriggerItemSceneNode", "item" + std::to_string(id)) +
                       vectorKey("center", 100.0f * static_cast<float>(id), 100.0f) + vectorKey("size", 40, 40) + more;
    if (group >= 0) keys += key("HOSItemTriggerPartOfGroup", std::to_string(group));
    return triggerEntry(5, id, keys);
}
std::string area(int32_t id, bool enabled) { return triggerEntry(0, id, key("enabled", enabled ? "1" : "0")); }

std::string hosConfig(const std::string& keys) { return viewtest::document("<HOSConfig>" + keys + "</HOSConfig>"); }

class HOSViewExtensionTest : public ::testing::Test {
protected:
    HOSViewExtensionTest() {
        HOG::HOSViewExtension::forgetBaseValues();
        fixture.views.host.dispatcher = &dispatcher;
        scriptViews.setSource(&fixture.views.factory.getViews());
        LuaIntegration::getTargets().views = &scriptViews;
        LuaIntegration::getTargets().journal = &fixture.views.host.journal;
    }
    ~HOSViewExtensionTest() override {
        LuaIntegration::getTargets().views = nullptr;
        LuaIntegration::getTargets().journal = nullptr;
        HOG::HOSViewExtension::forgetBaseValues();
    }

    // View 3 "hall", a hidden-object scene configured by "hall_hos_xml" when config is not
    // empty, with the triggers and more of the view's keys.
    void load(const std::vector<std::string>& triggers, const std::string& config = std::string(),
              const std::string& more = std::string()) {
        if (!config.empty()) fixture.views.files.addFile("hall_hos_xml", config);
        fixture.load({viewEntry("hall", kViewId,
                                key("extensionName", "HOSViewExtension") + key("extensionConfigFile", "hall_hos_xml") +
                                    list("areaTriggers", triggers) + more)});
        view = fixture.views.factory.getViews()[0];
        hos = dynamic_cast<HOG::HOSViewExtension*>(view->getExtension());
        ASSERT_NE(hos, nullptr);
    }
    void loadItems(const std::vector<Item>& items, int32_t maxActive) {
        std::vector<std::string> triggers;
        for (const Item& i : items) triggers.push_back(item(i.id, i.group, i.dead));
        load(triggers, hosConfig(key("maxActiveItems", std::to_string(maxActive))));
    }
    // Loaded and activated, as the game enters the view; what that recorded is forgotten.
    void enter() {
        view->load();
        events().clear();
        fixture.views.host.messages.clear();
        view->activate();
    }
    Ids active() const {
        Ids ids;
        for (int32_t i = 0; i < hos->getActiveCount(); ++i) ids.push_back(hos->getActiveItem(i)->getTriggerId());
        return ids;
    }
    HOG::HOSItemTrigger* itemTrigger(int32_t id) {
        return dynamic_cast<HOG::HOSItemTrigger*>(fixture.trigger(kViewId, id));
    }
    std::vector<std::string> eventsWith(const std::string& part) const {
        std::vector<std::string> out;
        for (const std::string& e : events()) {
            if (e.find(part) != std::string::npos) out.push_back(e);
        }
        return out;
    }
    int messages(int type) const {
        int n = 0;
        for (const HOG::GameMessage& m : fixture.views.host.messages) n += m.type == type ? 1 : 0;
        return n;
    }
    // One frame: the view takes the input, then updates.
    int32_t frame(const HOG::InputSnapshot& input) {
        const int32_t result = view->processInput(input);
        view->update(kFrame);
        afterFrame();
        return result;
    }
    virtual void afterFrame() {}
    int32_t clickAt(float x, float y) {
        HOG::InputSnapshot input = viewtest::pointerSnapshot(static_cast<int32_t>(x), static_cast<int32_t>(y),
                                                             static_cast<int32_t>(x), static_cast<int32_t>(y));
        input.leftReleased = 1;
        return frame(input);
    }
    int32_t clickItem(int32_t id) { return clickAt(100.0f * static_cast<float>(id), 100.0f); }
    int32_t miss() { return clickAt(50.0f, 600.0f); }
    void idle(int frames) {
        for (int i = 0; i < frames; ++i) frame(viewtest::pointerSnapshot(50, 600, 50, 600));
    }

    viewtest::TriggerWorldFixture fixture;
    HOG::GameMessageDispatcher dispatcher;
    HOG::ScriptViewDatabase scriptViews;
    HOG::View* view = nullptr;
    HOG::HOSViewExtension* hos = nullptr;
};

TEST_F(HOSViewExtensionTest, ActivationListsUnitsUpToTheLimits) {
    std::vector<Item> many;
    for (int32_t id = 1; id <= 40; ++id) many.push_back({id, -1, false});
    std::vector<Item> oneGroup;
    for (int32_t id = 1; id <= 40; ++id) oneGroup.push_back({id, 0, false});
    Ids first32;
    for (int32_t id = 1; id <= 32; ++id) first32.push_back(id);
    struct Case {
        const char* what;
        int32_t maxActive;
        std::vector<Item> items;
        Ids expected;
    };
    const Case cases[] = {
        // The first item in the view's order belongs to group 3: its whole group comes along.
        {"limit 1 with a group first",
         1,
         {{1, 3, false}, {2, -1, false}, {3, 3, false}, {4, -1, false}, {5, 3, false}},
         {1, 3, 5}},
        {"limit 1 with an ungrouped item first", 1, {{2, -1, false}, {1, 3, false}, {3, 3, false}}, {2}},
        // A group is one unit; the list is sorted by group, ungrouped first.
        {"limit 2, a group after an item",
         2,
         {{1, -1, false}, {2, 3, false}, {3, -1, false}, {4, 3, false}},
         {1, 2, 4}},
        {"sorted by group", 8, {{1, 5, false}, {2, -1, false}, {3, 2, false}, {4, 5, false}}, {2, 3, 1, 4}},
        // The set of groups has 32 places: 35 is 3 again.
        {"groups 3 and 35 as one", 1, {{1, 3, false}, {2, 35, false}, {3, -1, false}}, {1, 2}},
        {"a dead item takes no unit", 1, {{1, -1, true}, {2, -1, false}, {3, -1, false}}, {2}},
        {"a dead group member stays out", 1, {{1, 4, false}, {2, 4, true}, {3, 4, false}}, {1, 3}},
        {"more than 32 items", 40, many, first32},
        {"a group of more than 32", 1, oneGroup, first32},
        {"no items", 8, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadItems(c.items, c.maxActive);
        enter();
        EXPECT_EQ(active(), c.expected);
        // Each listed item's handler ran once, in the order the passes listed them.
        std::vector<std::string> handlers = eventsWith("onActivatedInHOS");
        EXPECT_EQ(handlers.size(), c.expected.size());
        int32_t alive = 0;
        for (const Item& i : c.items) alive += i.dead ? 0 : 1;
        EXPECT_EQ(hos->getRemainingCount(), alive);
        EXPECT_EQ(messages(HOG::GMT_HOS_LIST_CHANGED), 1);
        for (const Item& i : c.items) {
            const bool listed = std::find(c.expected.begin(), c.expected.end(), i.id) != c.expected.end();
            // A dead item met by the first pass is marked without being listed.
            if (listed || !i.dead) {
                EXPECT_EQ(itemTrigger(i.id)->isActive(), listed) << i.id;
            }
        }
        view->unload();
    }
}

TEST_F(HOSViewExtensionTest, FoundItemsAreReplacedUntilNoneIsLeftAndTheSceneFinishes) {
    load({item(1), item(2), item(3, 7), item(4, 7), item(5)}, hosConfig(key("maxActiveItems", "2")));
    enter();
    EXPECT_EQ(active(), (Ids{1, 2}));
    // Not listed: its click finds nothing.
    EXPECT_EQ(clickItem(5), 1);
    EXPECT_FALSE(itemTrigger(5)->isDead());

    struct Step {
        int32_t found;
        Ids after;
    };
    const Step steps[] = {{1, {2, 3, 4}}, {2, {5, 3, 4}}, {4, {5, 3}}, {5, {3}}, {3, {}}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.found);
        fixture.views.host.messages.clear();
        EXPECT_EQ(clickItem(step.found), 1);
        EXPECT_TRUE(itemTrigger(step.found)->isDead());
        EXPECT_EQ(active(), step.after);
        EXPECT_EQ(messages(HOG::GMT_HOS_LIST_CHANGED), 1);
    }
    EXPECT_EQ(hos->getRemainingCount(), 0);
    // The update of the frame that found the last item finished the scene, once.
    EXPECT_TRUE(hos->isFinishedOnce());
    EXPECT_EQ(eventsWith("onViewExtensionFinished"),
              (std::vector<std::string>{"lua __GeneratedL3_onViewExtensionFinished"}));
    idle(3);
    EXPECT_EQ(eventsWith("onViewExtensionFinished").size(), 1u);
    // A finished scene is never suspended: it still takes its clicks.
    EXPECT_FALSE(hos->isSuspended());

    // Every later entry finishes it again on its first update.
    view->deactivate();
    events().clear();
    view->activate();
    EXPECT_EQ(active(), Ids{});
    EXPECT_FALSE(hos->isFinishedOnce());
    idle(1);
    EXPECT_EQ(eventsWith("onViewExtensionFinished").size(), 1u);
}

TEST_F(HOSViewExtensionTest, AViewWithoutItemsFinishesOnItsFirstUpdate) {
    load({area(1, true)});
    enter();
    EXPECT_TRUE(eventsWith("onViewExtensionFinished").empty());
    idle(1);
    EXPECT_EQ(eventsWith("onViewExtensionFinished").size(), 1u);
    // An extension without a view does nothing at all.
    HOG::HOSViewExtension loose;
    loose.update(kFrame);
    EXPECT_FALSE(loose.isFinishedOnce());
}

TEST_F(HOSViewExtensionTest, RelatedTriggersAreEnabledWhileTheirItemIsActive) {
    load({item(1, -1, false, key("HOSItemTriggerRelativeTriggersStr", "9")),
          item(2, -1, false, key("HOSItemTriggerRelativeTriggersStr", "8,77")), area(8, true), area(9, false)},
         hosConfig(key("maxActiveItems", "1")));
    enter();
    // Item 1 is listed, item 2 waits; 77 names no trigger and is skipped.
    EXPECT_EQ(active(), Ids{1});
    EXPECT_TRUE(fixture.trigger(kViewId, 9)->isEnabled());
    EXPECT_FALSE(fixture.trigger(kViewId, 8)->isEnabled());
    EXPECT_EQ(eventsWith("changed"), (std::vector<std::string>{"changed 9 on", "changed 8 off"}));

    events().clear();
    clickItem(1);
    EXPECT_EQ(active(), Ids{2});
    EXPECT_TRUE(fixture.trigger(kViewId, 8)->isEnabled());
    // A found item stays active in the scene until the next entry.
    EXPECT_TRUE(fixture.trigger(kViewId, 9)->isEnabled());
    EXPECT_EQ(eventsWith("changed"), (std::vector<std::string>{"changed 9 on", "changed 8 on"}));
}

TEST_F(HOSViewExtensionTest, AFoundItemsNodeIsDisabledAndDrawnAtDepthZero) {
    fixture.views.files.addFile("hall_scene_xml",
                                "<Scene><Object name=\"item1\"><Parameters X=\"80\" Y=\"80\" Z=\"0.4\" Enable=\"1\"/>"
                                "</Object></Scene>");
    load({item(1), item(2)}, std::string(), key("sceneFile", "hall_scene_xml"));
    enter();
    SG::ISceneNode* node = SG::findNode("item1", view->getScene());
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(node->isEnabled());
    const int32_t journalled = fixture.views.host.journal.getCount();
    clickItem(1);
    EXPECT_FALSE(node->isEnabled());
    EXPECT_EQ(node->getPosZ(), 0.0f);
    // Journalled like a script's change, so a reloaded scene shows it found.
    ASSERT_EQ(fixture.views.host.journal.getCount(), journalled + 1);
    const HOG::SceneStateRecord& record = fixture.views.host.journal.getRecord(journalled);
    EXPECT_EQ(record.viewId, kViewId);
    EXPECT_STREQ(record.name, "item1");
    EXPECT_EQ(record.value, 0);
    // An item whose node the scene lacks is found all the same.
    clickItem(2);
    EXPECT_TRUE(itemTrigger(2)->isDead());
    EXPECT_EQ(active(), Ids{});
}

// Misses on the frames' clock: each miss is a release over no trigger in one frame.
class HOSMissTest : public HOSViewExtensionTest {
protected:
    HOSMissTest() {
        fixture.views.files.addFile("hos_miss_ogg", soundgen::encodeOggVorbis(soundtest::recipe("tone", 1, 4410)));
        fixture.views.files.addFile("event_sound_player_xml",
                                    "<root><EventSoundPlayer><Sounds><v0><eventType v=\"6\"/>"
                                    "<filename v=\"hos_miss_ogg\"/></v0></Sounds></EventSoundPlayer></root>");
        player = std::make_unique<HOG::EventSoundPlayer>();
    }
    // The sounds started so far; each frame's are counted and stopped, so the queue's
    // limit never refuses one.
    void afterFrame() override {
        for (QN::SoundSource* source : manager.getQueue()) played += source->isPlaying() ? 1 : 0;
        manager.stopAll();
    }
    size_t sounds() const { return played; }

    size_t played = 0;
    soundtest::LoopbackDevice loopback;
    QN::SoundManager manager;
    std::unique_ptr<HOG::EventSoundPlayer> player;
};

TEST_F(HOSMissTest, CasualMissesOnlySound) {
    load({item(1)});
    enter();
    for (int i = 1; i <= 8; ++i) {
        EXPECT_EQ(miss(), 2);
        EXPECT_EQ(hos->getMissCount(), 0u);
        EXPECT_EQ(sounds(), static_cast<size_t>(i));
    }
    EXPECT_EQ(clickItem(1), 1);
    EXPECT_TRUE(itemTrigger(1)->isDead());
}

TEST_F(HOSMissTest, HardModePenaltySwallowsClicksForItsTime) {
    fixture.views.host.hardMode = true;
    load({item(1), item(2)}, hosConfig(key("clickPenaltyTime", "2") + key("maxClickMissNumToPenalty", "3")));
    enter();
    // A hit clears the count.
    miss();
    miss();
    EXPECT_EQ(hos->getMissCount(), 2u);
    EXPECT_EQ(clickItem(1), 1);
    EXPECT_EQ(hos->getMissCount(), 0u);
    // The third miss starts the penalty; clicks still reach the items.
    for (uint32_t n = 1; n <= 3; ++n) {
        EXPECT_EQ(miss(), 2);
        EXPECT_EQ(hos->getMissCount(), n);
    }
    EXPECT_EQ(sounds(), 5u);
    // One more within the penalty: every click is swallowed, and counted no further.
    EXPECT_EQ(miss(), 2);
    EXPECT_EQ(hos->getMissCount(), 4u);
    idle(60);
    EXPECT_EQ(clickItem(2), 2);
    EXPECT_FALSE(itemTrigger(2)->isDead());
    EXPECT_EQ(hos->getMissCount(), 4u);
    EXPECT_EQ(sounds(), 6u);
    // Two seconds of frames after the third miss (the fourth miss, 60 idle frames and the
    // click make 62 so far): still swallowed just before, free just after.
    idle(56);
    EXPECT_EQ(hos->getMissCount(), 4u);
    idle(4);
    EXPECT_EQ(hos->getMissCount(), 0u);
    EXPECT_EQ(clickItem(2), 1);
    EXPECT_TRUE(itemTrigger(2)->isDead());
}

TEST_F(HOSMissTest, AResultIsCountedOnlyInTheFrameOfItsInput) {
    fixture.views.host.hardMode = true;
    load({item(1)});
    enter();
    EXPECT_EQ(miss(), 2);
    // Frames whose input never reached the view keep its last result: no further miss.
    for (int i = 0; i < 5; ++i) view->update(kFrame);
    EXPECT_EQ(hos->getMissCount(), 1u);
    EXPECT_EQ(sounds(), 1u);
}

TEST_F(HOSViewExtensionTest, ConfigurationOverTheBaseValues) {
    fixture.views.files.addFile(
        "hos_base_config_xml",
        hosConfig(key("maxActiveItems", "4") + key("clickPenaltyTime", "3.5") + key("penaltyParticle", "first_fx")));
    struct Case {
        const char* what;
        std::string config;
        int32_t maxActive;
        float penaltyTime;
        int32_t misses;
        const char* particle;
    };
    const Case cases[] = {
        // The first scene of the run reads the base file and takes its effect name too.
        {"no file", "", 4, 3.5f, 5, "first_fx"},
        // Later scenes keep the default name unless their own file names one.
        {"keys left out", hosConfig(key("maxClickMissNumToPenalty", "2")), 4, 3.5f, 2, "blackout_screen_fx"},
        {"every key",
         hosConfig(key("maxActiveItems", "1") + key("clickPenaltyTime", "9") + key("maxClickMissNumToPenalty", "7") +
                   key("penaltyParticle", "own_fx")),
         1, 9.0f, 7, "own_fx"},
        {"another section", viewtest::document("<MinigameConfig><maxActiveItems v=\"2\"/></MinigameConfig>"), 4, 3.5f,
         5, "blackout_screen_fx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load({item(1)}, c.config);
        EXPECT_EQ(hos->getMaxActiveItems(), c.maxActive);
        EXPECT_FLOAT_EQ(hos->getClickPenaltyTime(), c.penaltyTime);
        EXPECT_EQ(hos->getMaxClickMissNumToPenalty(), c.misses);
        EXPECT_STREQ(hos->getPenaltyParticle(), c.particle);
        // Read once a run: a changed base file is not read again.
        fixture.views.files.addFile("hos_base_config_xml", hosConfig(key("maxActiveItems", "6")));
    }
    EXPECT_EQ(HOG::HOSViewExtension::getBaseValues().maxActiveItems, 4);
    HOG::HOSViewExtension::forgetBaseValues();
    HOG::HOSViewExtension fresh;
    EXPECT_EQ(fresh.getMaxActiveItems(), 6);
    EXPECT_FLOAT_EQ(fresh.getClickPenaltyTime(), 5.0f);
    EXPECT_EQ(fresh.getMaxClickMissNumToPenalty(), 5);
}

TEST_F(HOSViewExtensionTest, JoinsTheGamesDispatcherAndHearsOnlyItsOwnViewsItems) {
    load({item(1)});
    EXPECT_EQ(dispatcher.getListenerCount(), 1u);
    enter();
    HOG::HOSItemTrigger other;
    HOG::TriggerDescription description;
    description.viewId = kViewId + 1;
    description.triggerID = 1;
    other.initCommon(description);
    dispatcher.dispatchMessage(HOG::GameMessage::withObject(HOG::GMT_HOS_ITEM_TRIGGER_DONE, &other));
    EXPECT_EQ(active(), Ids{1});
    dispatcher.dispatchMessage(HOG::GameMessage::withObject(HOG::GMT_HOS_ITEM_TRIGGER_DONE, itemTrigger(1)));
    EXPECT_EQ(active(), Ids{});
    fixture.views.factory.clear();
    EXPECT_EQ(dispatcher.getListenerCount(), 0u);
}

// The penalty effect is read from penaltyParticle at load, held still until a penalty
// starts, and handed back at unload; a missing file means no effect, said once a run.
class HOSPenaltyEffectTest : public HOSViewExtensionTest {
protected:
    HOSPenaltyEffectTest() {
        QN::ParticleFX fx;
        auto* point = new QN::ParticlePointEmitter();
        point->mMaxParticlesCount = 4;
        point->mEmitRate = QN::TimedValueInterval<float>(1, 10.0f, 10.0f);
        point->mEmitterLifeTime = -1.0f;
        point->mLooped = true;
        fx.addEmitter(point);
        QN::XmlOArchive out;
        QN::ParticleFX* pointer = &fx;
        out << QN::makeNvp("ParticleFX", &pointer);
        fixture.views.files.addFile("dark_fx", out.toString());
    }
    ~HOSPenaltyEffectTest() override {
        if (view != nullptr) view->unload();
    }

    QN::ObjectFactory objects;
    QN::ParticleSystem particles;
};

TEST_F(HOSPenaltyEffectTest, StillUntilAPenaltyStartsAndHandedBackAtUnload) {
    fixture.views.host.hardMode = true;
    load({item(1)}, hosConfig(key("penaltyParticle", "dark_fx") + key("maxClickMissNumToPenalty", "1")));
    enter();
    QN::ParticleFX* effect = hos->getPenaltyEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(effect->isStarted());
    EXPECT_TRUE(particles.isLive(effect));
    miss();
    EXPECT_TRUE(effect->isStarted());
    view->unload();
    EXPECT_EQ(hos->getPenaltyEffect(), nullptr);
    EXPECT_FALSE(particles.isLive(effect));
    // Loaded again, it is still again.
    view->load();
    ASSERT_NE(hos->getPenaltyEffect(), nullptr);
    EXPECT_FALSE(hos->getPenaltyEffect()->isStarted());
}

TEST_F(HOSPenaltyEffectTest, AMissingFileMeansNoEffectSaidOnce) {
    load({item(1)}, hosConfig(key("penaltyParticle", "no_such_fx")));
    LogCapture log;
    view->load();
    EXPECT_EQ(hos->getPenaltyEffect(), nullptr);
    view->unload();
    view->load();
    const std::vector<std::string> lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "HOS: no penalty effect no_such_fx; the penalty shows nothing"),
              1);
    // The penalty goes on without it.
    fixture.views.host.hardMode = true;
    enter();
    for (int i = 0; i < 6; ++i) miss();
    EXPECT_EQ(hos->getMissCount(), 6u);
}

}  // namespace
