// The hint search over small worlds of real views and triggers built from "views_xml" text:
// the priority keys, which result wins at which depth, transitions into games still to be
// played, the way out of a close-up, cycles, what the log says, and the views' locks.
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../game_state/trigger_world_recorder.h"
#include "foundation/log_system.h"
#include "foundation/mutex.h"
#include "game.h"
#include "game_state/hos_view_extension.h"
#include "ingame_ui/hint_panel.h"
#include "log_capture.h"

namespace {

using viewtest::key;
using viewtest::list;
using viewtest::triggerEntry;
using viewtest::viewEntry;

constexpr uint32_t kUnvisited = 0xFFFFFFFFu;

// The stack a test sets, and a call for the moment the search copies it.
class FakeWorld : public HOG::HintWorld {
public:
    std::vector<HOG::View*> copyViewStack() override {
        ++copies;
        if (onCopy) onCopy();
        return stack;
    }
    HOG::ViewFactory* getViewFactory() override { return factory; }

    std::vector<HOG::View*> stack;
    HOG::ViewFactory* factory = nullptr;
    std::function<void()> onCopy;
    int copies = 0;
};

std::string enabled(bool on = true) { return key("enabled", on ? "1" : "0"); }
// The first of two equal keys counts, so `more` goes before the defaults it may override.
std::string area(int32_t id, const std::string& more = std::string()) { return triggerEntry(0, id, more + enabled()); }
std::string object(int32_t id) { return triggerEntry(1, id, enabled()); }
std::string way(int32_t id, const std::string& target, const std::string& more = std::string()) {
    return triggerEntry(2, id, more + enabled() + key("targetLocation", target));
}
// Usable whenever it takes part: it asks for no inventory item.
std::string item(int32_t id, const std::string& more = std::string()) { return triggerEntry(3, id, more + enabled()); }
std::string animation(int32_t id) { return triggerEntry(4, id, enabled() + key("useByHints", "1")); }
std::string hosItem(int32_t id, const std::string& more = std::string()) {
    return triggerEntry(5, id, more + enabled() + key("HOSItemTriggerItemSceneNode", "item" + std::to_string(id)));
}

std::string view(const std::string& name, int32_t id, const std::vector<std::string>& triggers,
                 const std::string& more = std::string()) {
    return viewEntry(name, id, more + list("areaTriggers", triggers));
}
std::string closeup() { return key("type", "1"); }
std::string minigame() { return key("extensionName", "TestViewExtension"); }
std::string hosScene(const std::string& config) {
    return key("extensionName", "HOSViewExtension") + key("extensionConfigFile", config);
}

class HintSearchTest : public ::testing::Test {
protected:
    HintSearchTest() {
        HOG::HOSViewExtension::forgetBaseValues();
        world.factory = &fixture.views.factory;
    }
    ~HintSearchTest() override { HOG::HOSViewExtension::forgetBaseValues(); }

    void load(const std::vector<std::string>& views) { fixture.load(views); }
    HOG::View* viewNamed(const char* name) { return fixture.views.factory.findView(name); }
    HOG::IBaseAreaTrigger* trigger(const char* viewName, int32_t id) { return viewNamed(viewName)->findTrigger(id); }
    // The view stack, bottom first.
    void stack(const std::vector<const char*>& names) {
        world.stack.clear();
        for (const char* name : names) world.stack.push_back(viewNamed(name));
    }
    // An area trigger's script says it can be used now.
    void usable(int32_t viewId, int32_t triggerId) {
        fixture.answer(GameLuaState::triggerHandlerName(viewId, triggerId, "canInteractHandlerScript"), "1");
    }
    // A hidden-object scene with at most `count` items listed at once.
    void sceneConfig(const char* name, int count) {
        fixture.views.files.addFile(
            name, viewtest::document("<HOSConfig>" + key("maxActiveItems", std::to_string(count)) + "</HOSConfig>"));
    }
    HOG::HOSViewExtension* scene(const char* viewName) {
        return dynamic_cast<HOG::HOSViewExtension*>(viewNamed(viewName)->getExtension());
    }
    int find() { return panel.findHint(info); }
    // The result's trigger, type, view, depth and first step, all at once.
    void expectHint(HOG::IBaseAreaTrigger* trigger, HOG::HintType type, HOG::View* view, uint32_t depth,
                    HOG::View* entranceView, HOG::IBaseAreaTrigger* entranceTrigger) {
        EXPECT_EQ(info.trigger, trigger);
        EXPECT_EQ(info.type, type);
        EXPECT_EQ(info.view, view);
        EXPECT_EQ(info.depth, depth);
        EXPECT_EQ(info.entranceView, entranceView);
        EXPECT_EQ(info.entranceTrigger, entranceTrigger);
    }

    viewtest::TriggerWorldFixture fixture;
    FakeWorld world;
    HOG::HintPanel panel{nullptr, &world};
    HOG::HintInfo info;
};

TEST_F(HintSearchTest, PriorityKeysFollowTypeStateAndId) {
    sceneConfig("store_hos_xml", 8);
    load({view("hall", 1,
               {hosItem(3), hosItem(13, enabled(false)), hosItem(23, key("dead", "1")), item(3), object(3),
                animation(3), area(3), area(4, enabled(false)), way(5, "desk"), way(6, "map"), way(7, "store"),
                way(8, "nowhere"), way(9, "desk", enabled(false)), way(10, "desk", key("dead", "1"))}),
          view("desk", 2, {}, closeup()), view("map", 3, {}, key("type", "2")),
          view("store", 4, {}, hosScene("store_hos_xml"))});
    struct Case {
        int32_t id;
        int32_t type;
        int32_t key;
    };
    const Case cases[] = {
        {3, 5, 7995},   // 10000 - 1001 x 2 - 3
        {13, 5, 8986},  // disabled: 10000 - 1001 - 13
        {23, 5, 8976},  // dead: 10000 - 1001 - 23
        {3, 3, 10000 - 901 * 2 - 3},
        {3, 1, 10000 - 801 * 2 - 3},
        {3, 4, 10000 - 701 * 2 - 3},
        {3, 0, 10000 - 601 * 2 - 3},
        {4, 0, 10000 - 601 - 4},
        {5, 2, 10000 - 53 * 2 - 5},  // into a close-up
        {6, 2, 10000 - 52 * 2 - 6},  // into a view of type 2
        {7, 2, 10000 - 51 * 2 - 7},  // into a location
        {8, 2, 10000 - 51 * 2 - 8},  // into no view at all
        {9, 2, 10000 - 53 - 9},
        {10, 2, 10000 - 53 - 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("trigger " + std::to_string(c.id) + " of type " + std::to_string(c.type));
        HOG::IBaseAreaTrigger* found = nullptr;
        for (HOG::IBaseAreaTrigger* t : viewNamed("hall")->getTriggers()) {
            if (t->getTriggerId() == c.id && t->getType() == c.type) found = t;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(HOG::HintPanel::priorityKey(found, &fixture.views.factory), c.key);
    }
    // The same hidden-object item switched off, or dead, falls behind every enabled item.
    HOG::IBaseAreaTrigger* three = viewNamed("hall")->getTriggers()[0];
    three->setEnabled(false);
    EXPECT_EQ(HOG::HintPanel::priorityKey(three, &fixture.views.factory), 8996);
    three->setEnabled(true);
    three->setDead(true);
    EXPECT_EQ(HOG::HintPanel::priorityKey(three, &fixture.views.factory), 8996);
    // Without a view database a transition's target is unknown.
    EXPECT_EQ(HOG::HintPanel::priorityKey(trigger("hall", 5), nullptr), 10000 - 51 * 2 - 5);
}

TEST_F(HintSearchTest, AnActionInTheTopViewBeatsEverythingDeeper) {
    sceneConfig("store_hos_xml", 8);
    load({view("hall", 1, {way(2, "store"), item(1)}), view("store", 2, {hosItem(9)}, hosScene("store_hos_xml"))});
    scene("store")->refill();
    ASSERT_EQ(scene("store")->getActiveCount(), 1);
    stack({"hall"});
    EXPECT_EQ(find(), 0);
    expectHint(trigger("hall", 1), HOG::HT_DO_ACTION, viewNamed("hall"), 0, nullptr, nullptr);
    EXPECT_EQ(info.startView, viewNamed("hall"));
    // The search still walked on: the scene was searched one step away.
    EXPECT_EQ(viewNamed("store")->getHintDepthMarker(), 1u);

    // With the item gone, the way into the unfinished scene is next, in the top view too.
    trigger("hall", 1)->setDead(true);
    EXPECT_EQ(find(), 0);
    expectHint(trigger("hall", 2), HOG::HT_CHANGE_LOCATION, viewNamed("hall"), 0, nullptr, trigger("hall", 2));
}

TEST_F(HintSearchTest, ActionsNeedTheirOwnKindOfUse) {
    // Hidden-object items only when the scene lists them; the rest by canInteract.
    sceneConfig("hall_hos_xml", 1);
    load({view("hall", 1, {area(4), area(9), area(20), hosItem(30), hosItem(31), object(40)},
               hosScene("hall_hos_xml"))});
    stack({"hall"});
    // Nothing is usable: the areas' scripts say no and the scene lists nothing yet.
    EXPECT_EQ(find(), 1);
    EXPECT_EQ(info.trigger, nullptr);
    EXPECT_EQ(info.depth, kUnvisited);

    usable(1, 4);
    usable(1, 9);
    EXPECT_EQ(find(), 0);
    EXPECT_EQ(info.trigger, trigger("hall", 9));

    // The scene lists one unit: item 30, the first in the view's order; 31 ranks higher
    // but is not listed.
    scene("hall")->refill();
    ASSERT_EQ(scene("hall")->getActiveCount(), 1);
    EXPECT_EQ(find(), 0);
    EXPECT_EQ(info.trigger, trigger("hall", 30));
    EXPECT_EQ(info.type, HOG::HT_DO_ACTION);
}

// A dialog as the search sees one: only its kind matters.
class TalkExtension : public HOG::TestViewExtension {
public:
    int32_t getKind() override { return static_cast<int32_t>(HOG::ViewExtensionKind::VEK_DIALOG); }
};

TEST_F(HintSearchTest, TransitionsLeadIntoGamesStillToBePlayed) {
    fixture.views.factory.setExtensionClass<TalkExtension>("DialogViewExtension");
    sceneConfig("store_hos_xml", 8);
    // Way 8 ranks first but leads to a view without a game.
    load({view("hall", 1, {way(4, "talk"), way(5, "store"), way(6, "puzzle"), way(8, "plain")}),
          view("puzzle", 2, {}, minigame()), view("store", 3, {}, hosScene("store_hos_xml")), view("plain", 4, {}),
          view("talk", 5, {}, key("extensionName", "DialogViewExtension"))});
    stack({"hall"});
    HOG::IViewExtension* puzzle = viewNamed("puzzle")->getExtension();
    HOG::IViewExtension* talk = viewNamed("talk")->getExtension();
    HOG::HOSViewExtension* store = scene("store");
    ASSERT_NE(puzzle, nullptr);
    ASSERT_NE(talk, nullptr);
    ASSERT_EQ(store->getActiveCount(), 0);

    struct Case {
        const char* what;
        std::function<void()> set;
        int32_t entrance;
    };
    const Case cases[] = {
        // Suspended, but not suspendable: still in effect.
        {"an unfinished minigame", [] {}, 6},
        {"the minigame put aside by the scripts", [&] { puzzle->mSuspendable = 1; }, 5},
        {"a suspendable minigame in effect", [&] { puzzle->mSuspended = 0; }, 6},
        // The scene lists no items, so its first update finishes it.
        {"the minigame put aside and the scene finished",
         [&] {
             puzzle->mSuspended = 1;
             store->update(0.0f);
         },
         4},
        {"the dialog put aside too", [&] { talk->mSuspendable = 1; }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        const int result = find();
        if (c.entrance < 0) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(info.trigger, nullptr);
            continue;
        }
        EXPECT_EQ(result, 0);
        expectHint(trigger("hall", c.entrance), HOG::HT_CHANGE_LOCATION, viewNamed("hall"), 0, nullptr,
                   trigger("hall", c.entrance));
    }
    EXPECT_TRUE(store->isFinishedOnce());

    // One step away, the way into the game is the result and the first step its entrance.
    load({view("hall", 1, {way(2, "corridor")}), view("corridor", 2, {way(3, "puzzle")}),
          view("puzzle", 3, {}, minigame())});
    stack({"hall"});
    EXPECT_EQ(find(), 0);
    expectHint(trigger("corridor", 3), HOG::HT_CHANGE_LOCATION, viewNamed("corridor"), 1, viewNamed("corridor"),
               trigger("hall", 2));
}

TEST_F(HintSearchTest, AnActionFurtherAwayIsReachedThroughTheFirstStep) {
    load({view("hall", 1, {way(2, "corridor"), way(3, "garden")}), view("corridor", 2, {way(4, "study")}),
          view("study", 3, {item(7)}), view("garden", 4, {way(5, "hall")})});
    stack({"hall"});
    EXPECT_EQ(find(), 0);
    expectHint(trigger("study", 7), HOG::HT_CHANGE_LOCATION, viewNamed("study"), 2, viewNamed("corridor"),
               trigger("hall", 2));
    EXPECT_EQ(info.startView, viewNamed("hall"));
}

TEST_F(HintSearchTest, AShorterWayFoundLaterWins) {
    // Way 9 ranks before way 1 and reaches the study in three steps; way 1 in one.
    load({view("hall", 1, {way(1, "study"), way(9, "a")}), view("a", 2, {way(2, "b")}), view("b", 3, {way(3, "study")}),
          view("study", 4, {item(7)})});
    stack({"hall"});
    EXPECT_EQ(find(), 0);
    expectHint(trigger("study", 7), HOG::HT_CHANGE_LOCATION, viewNamed("study"), 1, viewNamed("study"),
               trigger("hall", 1));
    EXPECT_EQ(viewNamed("study")->getHintDepthMarker(), 1u);
}

TEST_F(HintSearchTest, ViewsThatLeadBackToEachOtherAreSearchedOnce) {
    load({view("hall", 1, {way(1, "corridor"), way(2, "study")}),
          view("corridor", 2, {way(3, "hall"), way(4, "study")}),
          view("study", 3, {way(5, "hall"), way(6, "corridor"), way(7, "study")})});
    stack({"hall"});
    EXPECT_EQ(find(), 1);
    EXPECT_EQ(info.trigger, nullptr);
    EXPECT_EQ(viewNamed("hall")->getHintDepthMarker(), 0u);
    EXPECT_EQ(viewNamed("corridor")->getHintDepthMarker(), 1u);
    EXPECT_EQ(viewNamed("study")->getHintDepthMarker(), 1u);
}

// An item trigger that counts how often it is asked, and says no.
class CountingItem : public HOG::ItemTrigger {
public:
    bool canInteract() override {
        ++asked;
        return false;
    }
    static int asked;
};
int CountingItem::asked = 0;

TEST_F(HintSearchTest, AViewReachedAgainNoShorterIsNotSearchedAgain) {
    // The hall leads to three views, each of them to the same three more, and each of those
    // to the last view: nine ways of equal length end there. A shorter way, switched off at
    // first, is tried last.
    fixture.views.factory.setTriggerClass<CountingItem>(3);
    std::vector<std::string> views = {
        view("hall", 1, {way(1, "last", key("enabled", "0")), way(2, "a1"), way(3, "a2"), way(4, "a3")})};
    for (int i = 1; i <= 3; ++i) {
        views.push_back(view("a" + std::to_string(i), 10 + i, {way(1, "b1"), way(2, "b2"), way(3, "b3")}));
        views.push_back(view("b" + std::to_string(i), 20 + i, {way(1, "last")}));
    }
    views.push_back(view("last", 30, {item(1)}));
    load(views);
    stack({"hall"});
    CountingItem::asked = 0;
    EXPECT_EQ(find(), 1);
    EXPECT_EQ(CountingItem::asked, 1);
    EXPECT_EQ(viewNamed("last")->getHintDepthMarker(), 3u);

    // The hall's own way in, once open, is shorter: the last view is searched again.
    trigger("hall", 1)->setEnabled(true);
    CountingItem::asked = 0;
    EXPECT_EQ(find(), 1);
    EXPECT_EQ(CountingItem::asked, 2);
    EXPECT_EQ(viewNamed("last")->getHintDepthMarker(), 1u);
}

TEST_F(HintSearchTest, ACloseupWithNothingInsideLeadsOut) {
    load({view("hall", 1, {way(2, "study"), item(3)}), view("study", 2, {item(7)}),
          view("drawer", 3, {item(1, key("dead", "1"))}, closeup())});
    struct Case {
        const char* what;
        std::function<void()> set;
        std::vector<const char*> stack;
        const char* view;
        int32_t id;
        uint32_t depth;
        bool escaped;
    };
    const Case cases[] = {
        {"in the view under it", [] {}, {"hall", "drawer"}, "hall", 3, 1, true},
        {"beyond the view under it",
         [&] { trigger("hall", 3)->setDead(true); },
         {"hall", "drawer"},
         "study",
         7,
         2,
         true},
        {"with no view under it", [] {}, {"drawer"}, nullptr, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        stack(c.stack);
        LogCapture log;
        const int result = find();
        EXPECT_EQ(log.contains("fucking way out from closeup"), c.escaped);
        if (c.view == nullptr) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(info.trigger, nullptr);
            continue;
        }
        EXPECT_EQ(result, 0);
        expectHint(trigger(c.view, c.id), HOG::HT_CLOSE_CLOSEUP, viewNamed(c.view), c.depth, viewNamed("hall"),
                   c.depth == 2 ? trigger("hall", 2) : nullptr);
        EXPECT_EQ(info.startView, viewNamed("drawer"));
    }
}

TEST_F(HintSearchTest, DebugTriggersAndThoseKeptFromHintsAreNeverHintedNorFollowed) {
    load({view("hall", 1,
               {area(9, key("debug", "1")), item(8, key("useByHints", "0")), area(2),
                way(30, "study", key("debug", "1")), way(31, "garden", key("useByHints", "0")),
                way(32, "puzzle", key("useByHints", "0")), way(33, "puzzle", key("debug", "1"))}),
          view("study", 2, {item(7)}), view("garden", 3, {item(6)}), view("puzzle", 4, {}, minigame())});
    usable(1, 9);
    usable(1, 2);
    stack({"hall"});
    EXPECT_EQ(find(), 0);
    EXPECT_EQ(info.trigger, trigger("hall", 2));
    EXPECT_EQ(viewNamed("study")->getHintDepthMarker(), kUnvisited);
    EXPECT_EQ(viewNamed("garden")->getHintDepthMarker(), kUnvisited);
    EXPECT_EQ(viewNamed("puzzle")->getHintDepthMarker(), kUnvisited);

    // Nothing else left: no hint at all, though the kept-back ones could be used.
    trigger("hall", 2)->setDead(true);
    EXPECT_EQ(find(), 1);
    EXPECT_EQ(info.trigger, nullptr);
}

TEST_F(HintSearchTest, AnEmptyStackGivesNoHintAndNoLog) {
    load({view("hall", 1, {item(1)})});
    HOG::View* hall = viewNamed("hall");
    info.trigger = hall->getTriggers()[0];
    info.entranceTrigger = info.trigger;
    info.view = info.entranceView = info.startView = hall;
    info.type = HOG::HT_DO_ACTION;
    info.depth = 3;
    LogCapture log;
    EXPECT_EQ(find(), 1);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(info.trigger, nullptr);
    EXPECT_EQ(info.entranceTrigger, nullptr);
    EXPECT_EQ(info.view, nullptr);
    EXPECT_EQ(info.entranceView, nullptr);
    EXPECT_EQ(info.startView, nullptr);
    EXPECT_EQ(info.type, HOG::HT_HINT_NOT_AVAIL);
    EXPECT_EQ(info.depth, kUnvisited);
    // The markers are left as they were.
    EXPECT_EQ(hall->getHintDepthMarker(), 0u);
}

TEST_F(HintSearchTest, TheLogTellsWhatWasFoundAndHowLongItTook) {
    load({view("hall", 1, {way(2, "study")}), view("study", 2, {item(7)})});
    stack({"hall"});
    auto timing = [](const std::string& line) { return isTimingLine(line, "Hint finding time: ", " msecs"); };
    {
        LogCapture log;
        ASSERT_EQ(find(), 0);
        const std::vector<std::string> lines = log.lines();
        ASSERT_EQ(lines.size(), 8u);
        EXPECT_EQ(lines[0], "############ BEGIN HINT INFO");
        EXPECT_EQ(lines[1], QN::formatString("entrance view: %p study", static_cast<void*>(viewNamed("study"))));
        EXPECT_EQ(lines[2], QN::formatString("entrance trigger: %p 2", static_cast<void*>(trigger("hall", 2))));
        EXPECT_EQ(lines[3], QN::formatString("deep 1 view %p trigger %p", static_cast<void*>(viewNamed("study")),
                                             static_cast<void*>(trigger("study", 7))));
        EXPECT_EQ(lines[4], "view name study, trigger id 7 ");
        EXPECT_EQ(lines[5], "HINT TYPE: HT_CHANGE_LOCATION");
        EXPECT_TRUE(timing(lines[6])) << lines[6];
        EXPECT_EQ(lines[7], "############ END HINT INFO");
    }
    {
        // Found in the top view: no entrance.
        stack({"study"});
        LogCapture log;
        ASSERT_EQ(find(), 0);
        const std::vector<std::string> lines = log.lines();
        ASSERT_GE(lines.size(), 6u);
        EXPECT_EQ(lines[1], QN::formatString("entrance view: %p <NONE>", static_cast<void*>(nullptr)));
        EXPECT_EQ(lines[2], QN::formatString("entrance trigger: %p -1", static_cast<void*>(nullptr)));
        EXPECT_EQ(lines[5], "HINT TYPE: HT_DO_ACTION");
    }
    {
        trigger("study", 7)->setEnabled(false);
        stack({"hall"});
        LogCapture log;
        ASSERT_EQ(find(), 1);
        const std::vector<std::string> lines = log.lines();
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0], "############ BEGIN HINT INFO");
        EXPECT_EQ(lines[1], "HINT is not available");
        EXPECT_TRUE(timing(lines[2])) << lines[2];
        EXPECT_EQ(lines[3], "############ END HINT INFO");
    }
    // Each type by its name, any other value as none; the time in milliseconds.
    HOG::HintInfo written;
    written.view = viewNamed("hall");
    written.trigger = trigger("hall", 2);
    const std::pair<int32_t, const char*> types[] = {
        {3, "HINT TYPE: HT_CLOSE_CLOSEUP"}, {0, "HINT TYPE: HT_HINT_NOT_AVAIL"}, {7, "HINT TYPE: HT_HINT_NOT_AVAIL"}};
    for (const auto& [type, line] : types) {
        written.type = static_cast<HOG::HintType>(type);
        LogCapture log;
        HOG::HintPanel::logHintInfo(written, 0.00125);
        const std::vector<std::string> lines = log.lines();
        ASSERT_EQ(lines.size(), 8u);
        EXPECT_EQ(lines[5], line);
        EXPECT_EQ(lines[6], "Hint finding time: 1.25 msecs");
    }
}

// Whether another thread finds the view's lock taken.
bool lockedElsewhere(HOG::View* view) {
    bool locked = false;
    std::thread other([&] {
        locked = view->getMutex().tryLock() != 0;
        if (!locked) view->getMutex().unlock();
    });
    other.join();
    return locked;
}

// An item trigger that, asked whether it can be used, notes which views are locked, and
// says no.
class LockProbeItem : public HOG::ItemTrigger {
public:
    bool canInteract() override {
        for (HOG::View* view : probed) seen.push_back(lockedElsewhere(view));
        return false;
    }
    static std::vector<HOG::View*> probed;
    static std::vector<bool> seen;
};
std::vector<HOG::View*> LockProbeItem::probed;
std::vector<bool> LockProbeItem::seen;

// A minigame that notes the same when asked its kind.
class LockProbeMinigame : public HOG::TestViewExtension {
public:
    int32_t getKind() override {
        for (HOG::View* view : LockProbeItem::probed) LockProbeItem::seen.push_back(lockedElsewhere(view));
        return HOG::TestViewExtension::getKind();
    }
};

TEST_F(HintSearchTest, EachViewIsReadUnderItsOwnLockAndOnlyOneAtATime) {
    fixture.views.factory.setTriggerClass<LockProbeItem>(3);
    fixture.views.factory.setExtensionClass<LockProbeMinigame>("TestViewExtension");
    load({view("hall", 1, {way(2, "study")}), view("study", 2, {way(3, "puzzle"), item(7)}),
          view("puzzle", 3, {}, minigame())});
    HOG::View* hall = viewNamed("hall");
    HOG::View* study = viewNamed("study");
    HOG::View* puzzle = viewNamed("puzzle");
    LockProbeItem::probed = {hall, study, puzzle};
    LockProbeItem::seen.clear();
    stack({"hall"});
    EXPECT_EQ(find(), 0);
    EXPECT_EQ(info.trigger, trigger("study", 3));
    EXPECT_EQ(info.depth, 1u);
    // The study's item was asked under the study's lock alone; the puzzle's kind, read for
    // the study's way into it, under the puzzle's lock alone.
    const std::vector<bool> expected = {false, true, false, false, false, true};
    EXPECT_EQ(LockProbeItem::seen, expected);
    LockProbeItem::probed.clear();
    LockProbeItem::seen.clear();
}

TEST_F(HintSearchTest, AViewAnotherThreadHoldsIsWaitedFor) {
    load({view("hall", 1, {item(1, enabled(false))})});
    HOG::View* hall = viewNamed("hall");
    stack({"hall"});
    std::mutex m;
    std::condition_variable changed;
    bool held = false;
    bool searching = false;
    // The other thread holds the view as the streamer does while it builds one, and ends
    // its work only once the search has begun.
    std::thread streamer([&] {
        QN::ScopedLock lock(&hall->getMutex());
        std::unique_lock<std::mutex> guard(m);
        held = true;
        changed.notify_all();
        changed.wait(guard, [&] { return searching; });
        hall->getTriggers()[0]->setEnabled(true);
    });
    {
        std::unique_lock<std::mutex> guard(m);
        changed.wait(guard, [&] { return held; });
    }
    world.onCopy = [&] {
        std::lock_guard<std::mutex> guard(m);
        searching = true;
        changed.notify_all();
    };
    const int result = find();
    streamer.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(info.trigger, trigger("hall", 1));
}

TEST_F(HintSearchTest, APanelWithoutAWorldReadsTheRunningGame) {
    load({view("hall", 1, {way(2, "study")}), view("study", 2, {item(7)})});
    HOG::HintPanel ownWorldless;
    EXPECT_TRUE(HOG::HintPanel::gameWorld().copyViewStack().empty());
    EXPECT_EQ(HOG::HintPanel::gameWorld().getViewFactory(), nullptr);
    EXPECT_EQ(ownWorldless.findHint(info), 1);

    auto config = viewtest::workspaceConfig(fixture.views.files, 1024, 768);
    auto game = std::make_unique<HOG::Game>();
    game->setViewFactory(&fixture.views.factory);
    {
        QN::ScopedLock lock(&game->getViewStackMutex());
        game->getViewStack() = {viewNamed("hall")};
    }
    EXPECT_EQ(ownWorldless.findHint(info), 0);
    expectHint(trigger("study", 7), HOG::HT_CHANGE_LOCATION, viewNamed("study"), 1, viewNamed("study"),
               trigger("hall", 2));
    {
        QN::ScopedLock lock(&game->getViewStackMutex());
        game->getViewStack().clear();
    }
    game.reset();
}

}  // namespace
