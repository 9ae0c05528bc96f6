/*
 * Checks what a view does with pointer input: which trigger it picks, who is offered a carried
 * object or a selected item, and how a carried scene object follows the pointer and flies home.
 * Input snapshots go into processInput(), and the tests read its result, the cursor the view asked
 * for and the events() list of script calls. The result is 1 when a click is taken, 2 for a
 * release over nothing and 0 when there is nothing to do or input is ignored; an extension may
 * give its own number. A view must be loaded before it reacts. CarriedObjectTest adds a real
 * scene, with one object already taken.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "drawing/animation.h"
#include "game.h"
#include "scene/scene_node.h"
#include "trigger_world_recorder.h"

namespace {

using viewtest::events;
using viewtest::key;
using viewtest::list;
using viewtest::triggerEntry;
using Events = std::vector<std::string>;

// Press and release points are given separately, because a click counts only if both fall on the
// same trigger.
HOG::InputSnapshot releaseAt(int32_t x, int32_t y, int32_t pressX, int32_t pressY) {
    HOG::InputSnapshot input = viewtest::pointerSnapshot(x, y, pressX, pressY);
    input.leftReleased = 1;
    return input;
}
HOG::InputSnapshot releaseAt(int32_t x, int32_t y) { return releaseAt(x, y, x, y); }
HOG::InputSnapshot hoverAt(int32_t x, int32_t y) {
    // Same point for press and pointer, with only the release taken away, so nothing is clicked.
    HOG::InputSnapshot input = releaseAt(x, y);
    input.leftReleased = 0;
    return input;
}

// An enabled area trigger. The key has to be given, since an entry without it loads disabled.
std::string area(int id, float cx, float cy, float w, float h, const std::string& more = std::string()) {
    return triggerEntry(0, id, key("enabled", "1") + viewtest::vectorKey("center", cx, cy) +
                                   viewtest::vectorKey("size", w, h) + more);
}

class ViewInputTest : public ::testing::Test {
protected:
    void load(const std::vector<std::string>& triggers, const std::string& more = std::string()) {
        // The hall comes first, so it is view 0 of the list and its id 3 shows up in the script
        // names as L3. The attic is there as a target for transitions.
        fixture.load({viewtest::viewEntry("hall", 3, list("areaTriggers", triggers) + more), viewtest::viewEntry("attic", 4)});
        view = fixture.views.factory.getViews()[0];
        view->load();
        // Loading may leave events of its own, which the tests should not see.
        events().clear();
    }
    Events clicks() const {
        Events out;
        for (const std::string& e : events()) {
            // Keeps the script calls for clicks and for applied objects or items. The search is
            // case-sensitive, so the BAD_OBJECT_APPLIED messages are left out.
            if (e.find("onClick") != std::string::npos || e.find("Applied") != std::string::npos) out.push_back(e);
        }
        return out;
    }

    viewtest::TriggerWorldFixture fixture;
    HOG::View* view = nullptr;
};

TEST_F(ViewInputTest, PicksTheNearestLiveTriggerUnderThePointer) {
    load({area(1, 50, 50, 100, 100, key("cursorType", "4")), area(2, 60, 60, 100, 100, key("cursorType", "5")),
          area(3, 55, 55, 100, 100, key("dead", "1")), area(4, 56, 56, 100, 100, key("enabled", "0")),
          area(5, 40, 40, 20, 20), area(6, 40, 40, 20, 20)});
    struct Case {
        const char* what;
        HOG::InputSnapshot input;
        int32_t result;
        Events expected;
        int32_t cursor;
    };
    // At (62, 62) trigger 2 is about 2.8 from its centre and trigger 1 about 17, so 2 wins. A
    // press at (5, 5) lies in trigger 1 but outside trigger 2, which starts at 10, so that release
    // is no click, though the cursor still follows the trigger under the pointer.
    const Case cases[] = {
        {"nearest of two", releaseAt(62, 62), 1, {"lua __Generated_L3AT2_onClick"}, 5},
        // Equal distances: the earlier trigger in the list stays the best.
        {"equal distance", releaseAt(40, 40), 1, {"lua __Generated_L3AT5_onClick"}, 0},
        {"press on one, release on another", releaseAt(62, 62, 5, 5), 0, {}, 5},
        {"no release", hoverAt(20, 20), 0, {}, 4},
        {"nothing under the pointer", releaseAt(500, 500), 2, {}, 0},
    };
    for (const Case& c : cases) {
        events().clear();
        EXPECT_EQ(view->processInput(c.input), c.result) << c.what;
        EXPECT_EQ(view->getLastInputResult(), c.result) << c.what;
        EXPECT_EQ(clicks(), c.expected) << c.what;
        EXPECT_EQ(fixture.world.cursorWish, c.cursor) << c.what;
    }
    fixture.world.hovered = true;
    view->processInput(HOG::InputSnapshot());
    EXPECT_EQ(fixture.world.cursorWish, 0);
}

TEST_F(ViewInputTest, DebugTriggersNeedTheDebugFlag) {
    load({area(1, 50, 50, 100, 100, key("debug", "1"))});
    // Without the flag the trigger is treated as if it weren't there, so the release counts as one
    // over nothing. The flag is read on each input, and no reload is needed.
    EXPECT_EQ(view->processInput(releaseAt(50, 50)), 2);
    fixture.world.debugTriggers = 1;
    EXPECT_EQ(view->processInput(releaseAt(50, 50)), 1);
    EXPECT_EQ(clicks(), Events({"lua __Generated_L3AT1_onClick"}));
}

TEST_F(ViewInputTest, CarriedObjectIsAppliedToTheBestThenTheOthersOnce) {
    load({area(1, 50, 50, 100, 100), area(2, 52, 52, 100, 100), area(3, 70, 70, 100, 100),
          triggerEntry(2, 7, key("enabled", "1") + key("targetLocation", "attic") +
                                 viewtest::vectorKey("center", 500, 500) + viewtest::vectorKey("size", 10, 10))});
    fixture.world.takenObject = 9;
    struct Case {
        const char* what;
        const char* answerOf2;
        Events asked;
        bool refusal;
    };
    const Case cases[] = {
        // The best (2) first, then 3 and 1 from the back; 2 is not asked again.
        {"nobody takes it", "0",
         {"lua __Generated_L3AT2_onObjectApplied 9", "lua __Generated_L3AT3_onObjectApplied 9",
          "lua __Generated_L3AT1_onObjectApplied 9"},
         true},
        {"the best takes it", "1", {"lua __Generated_L3AT2_onObjectApplied 9"}, false},
        {"quiet refusal", "2",
         {"lua __Generated_L3AT2_onObjectApplied 9", "lua __Generated_L3AT3_onObjectApplied 9",
          "lua __Generated_L3AT1_onObjectApplied 9"},
         false},
    };
    for (const Case& c : cases) {
        // Set again because a case may end with the object no longer taken.
        fixture.world.takenObject = 9;
        // The script's answer as text: "0" refuses, "1" takes the object and "2" refuses without a
        // message. Triggers 1 and 3 have no answer set and count as plain refusals.
        fixture.answer("__Generated_L3AT2_onObjectApplied", c.answerOf2);
        events().clear();
        EXPECT_EQ(view->processInput(releaseAt(52, 52)), 1) << c.what;
        EXPECT_EQ(clicks(), c.asked) << c.what;
        // The view's own refusal message, after the area triggers' own ones.
        const auto refusals = std::count(events().begin(), events().end(), "show BAD_OBJECT_APPLIED_0 3.0");
        // One message from each trigger that refuses aloud. "0" gives 3 plus the view's own, 4 in
        // all; "2" leaves those of triggers 3 and 1 and silences the view's, so 2; "1" gives none.
        const long fromTriggers = c.answerOf2[0] == '0' ? 3 : (c.answerOf2[0] == '2' ? 2 : 0);
        EXPECT_EQ(refusals, fromTriggers + (c.refusal ? 1 : 0)) << c.what;
    }
    // A transition under a carried object does nothing.
    fixture.world.takenObject = 9;
    events().clear();
    // The click is still counted as taken, but no script is asked and the object is not dropped.
    EXPECT_EQ(view->processInput(releaseAt(500, 500)), 1);
    EXPECT_TRUE(events().empty());
    // Released over nothing: the object is dropped and the item released.
    HOG::InventoryItem& key = fixture.world.define("key", 1);
    fixture.world.selected = &key;
    events().clear();
    EXPECT_EQ(view->processInput(releaseAt(900, 900)), 2);
    // The object is dropped first, then the selection is cleared.
    EXPECT_EQ(events(), Events({"drop", "select none"}));
}

TEST_F(ViewInputTest, SelectedItemsAreOfferedAsTheirWholeGroup) {
    load({area(1, 50, 50, 100, 100), triggerEntry(2, 7, key("enabled", "1") + key("targetLocation", "attic") +
                                                             viewtest::vectorKey("center", 500, 500) +
                                                             viewtest::vectorKey("size", 10, 10))});
    HOG::InventoryItem& amulet = fixture.world.define("amulet", 1);
    amulet.isGroup = 1;
    // The group is complete when groupCount reaches 2. The half belongs to it through its
    // groupName, which has to match the group item's name.
    amulet.maxGroupCount = 2;
    HOG::InventoryItem& half = fixture.world.define("half", 2);
    HOG::copyFixedText(half.groupName, sizeof(half.groupName), "amulet");
    HOG::InventoryItem& key = fixture.world.define("key", 3);
    fixture.answer("__Generated_L3AT1_onInventoryItemApplied", "2");
    struct Case {
        const char* what;
        HOG::InventoryItem* item;
        int32_t groupCount;
        Events offered;
    };
    // A member is never offered under its own name: with 1 of 2 collected nothing is offered, and
    // with 2 of 2 the script hears "amulet". The group item itself needs a full count too.
    const Case cases[] = {
        {"plain item", &key, 0, {"lua __Generated_L3AT1_onInventoryItemApplied key"}},
        {"member of an incomplete group", &half, 1, {}},
        {"member of a complete group", &half, 2, {"lua __Generated_L3AT1_onInventoryItemApplied amulet"}},
        {"empty group item", &amulet, 0, {}},
    };
    for (const Case& c : cases) {
        amulet.groupCount = c.groupCount;
        fixture.world.selected = c.item;
        events().clear();
        // The result is 1 even when no item was offered, as the trigger under the pointer has
        // still taken the click.
        EXPECT_EQ(view->processInput(releaseAt(50, 50)), 1) << c.what;
        EXPECT_EQ(clicks(), c.offered) << c.what;
    }
    // A transition opens at once and the item stays selected.
    fixture.world.selected = &key;
    events().clear();
    view->processInput(releaseAt(500, 500));
    // Unlike a carried object, a selected item does not block a transition.
    EXPECT_NE(std::find(events().begin(), events().end(), "open attic at once"), events().end());
    EXPECT_EQ(fixture.world.selected, &key);
}

TEST_F(ViewInputTest, AnExtensionInEffectTakesClicksFirst) {
    load({area(1, 50, 50, 100, 100)});
    viewtest::ClaimingExtension extension;
    view->setExtension(&extension);
    // The trigger would give 1 as well, so the result alone does not show who took this click. The
    // empty clicks() list below does: the extension had both.
    EXPECT_EQ(view->processInput(releaseAt(50, 50)), 1);
    extension.answer = 7;
    EXPECT_EQ(view->processInput(releaseAt(50, 50)), 7);
    EXPECT_EQ(view->getLastInputResult(), 7);
    EXPECT_TRUE(clicks().empty());
    // While the game is busy, or once suspended, the triggers take the click.
    fixture.world.busy = true;
    EXPECT_EQ(view->processInput(releaseAt(50, 50)), 1);
    EXPECT_EQ(clicks().size(), 1u);
    fixture.world.busy = false;
    // The suspended byte is 1 from the start, so making the extension suspendable is enough to
    // suspend it.
    extension.mSuspendable = 1;
    EXPECT_EQ(view->processInput(releaseAt(50, 50)), 1);
    // The events are not cleared in between, so this counts the click made while busy plus this
    // one.
    EXPECT_EQ(clicks().size(), 2u);
    // The extension is a local and is destroyed before the fixture's view, which must not keep a
    // pointer to it.
    view->setExtension(nullptr);
}

class CarriedObjectTest : public ViewInputTest {
protected:
    void SetUp() override {
        // The scene file has to be there before the view loads, since the node to be carried comes
        // from it.
        fixture.views.files.addFile(
            "desk_xml", "<Scene><Object name=\"key\"><Parameters X=\"100\" Y=\"100\" Z=\"3\" Enable=\"1\"/></Object></Scene>");
        fixture.load({viewtest::viewEntry(
            "hall", 3,
            key("sceneFile", "desk_xml") +
                list("areaTriggers", {triggerEntry(1, 2, key("enabled", "1") + key("sceneObjectTriggerSceneNode", "key") +
                                                             viewtest::vectorKey("center", 100, 100) +
                                                             viewtest::vectorKey("size", 40, 40))}))});
        view = fixture.views.factory.getViews()[0];
        view->load();
        ASSERT_NE(view->getScene(), nullptr);
        // A type 1 entry is built as a TriggerObject. It is bound by name to the scene node "key",
        // which is the node that moves when the object is taken.
        object = dynamic_cast<HOG::TriggerObject*>(view->findTrigger(2));
        view->takeObject(object);
        node = view->getCarriedNode();
        ASSERT_NE(node, nullptr);
        events().clear();
    }

    HOG::TriggerObject* object = nullptr;
    SG::ISceneNode* node = nullptr;
};

TEST_F(CarriedObjectTest, FollowsThePointerAndFliesBack) {
    // While carried, the node's depth is set to 0 and its own depth of 3 is kept aside to be put
    // back on landing.
    EXPECT_EQ(node->getPosZ(), 0.0f);
    EXPECT_EQ(view->getCarriedSavedDepth(), 3.0f);
    view->processInput(hoverAt(376, 68));
    // Shown beside the pointer; the node has no size, so only the fixed offsets count.
    EXPECT_FLOAT_EQ(node->getPosition().x, 400.0f);
    EXPECT_FLOAT_EQ(node->getPosition().y, 100.0f);

    // With false the object flies home over the next updates; with true it is there at once.
    view->dropTakenObject(object, false);
    ASSERT_NE(view->getReturnAnimation(), nullptr);
    EXPECT_TRUE(view->getReturnAnimation()->isPlaying());
    // 300 units away: 2 - 0.3 * 0.3.
    EXPECT_NEAR(view->getReturnAnimation()->getSpeedCoef(), 1.91f, 1e-4f);
    // While it flies, input is ignored.
    EXPECT_EQ(view->processInput(releaseAt(100, 100)), 0);
    // At most 100 steps, 5 s in all, so a flight that never ends fails the checks below instead of
    // hanging the test.
    for (int i = 0; i < 100 && view->getCarriedNode() != nullptr; ++i) view->updateObjectReturn(0.05f);
    EXPECT_EQ(view->getCarriedNode(), nullptr);
    // The node pointer is still good here, as the scene stays loaded; the view has only let go of
    // it.
    EXPECT_FLOAT_EQ(node->getPosition().x, 100.0f);
    EXPECT_FLOAT_EQ(node->getPosition().y, 100.0f);
    EXPECT_EQ(node->getPosZ(), 3.0f);
    EXPECT_EQ(events(), Events({"lua __Generated_L3AT2_onObjectDropped"}));
}

TEST_F(CarriedObjectTest, TheViewsUpdateFliesTheObjectHome) {
    view->processInput(hoverAt(376, 68));
    view->dropTakenObject(object, false);
    // The animation's five frames last 1.35 s at speed 1.91.
    for (int i = 0; i < 100 && view->getCarriedNode() != nullptr; ++i) view->update(0.05f);
    EXPECT_EQ(view->getCarriedNode(), nullptr);
    EXPECT_FLOAT_EQ(node->getPosition().x, 100.0f);
    EXPECT_EQ(events(), Events({"lua __Generated_L3AT2_onObjectDropped"}));
    // Input reaches the view again.
    EXPECT_EQ(view->processInput(releaseAt(100, 100)), 1);
}

TEST_F(CarriedObjectTest, AUsedUpObjectIsHiddenAndNoLongerFollows) {
    // A dead object has no place to return to, so the drop disables its scene node, starts no
    // flight and does not call onObjectDropped, even though the drop is not "at once".
    object->setDead(true);
    view->dropTakenObject(object, false);
    EXPECT_EQ(events(), Events({"now enable 3:key=0"}));
    EXPECT_EQ(view->getCarriedNode(), nullptr);
    EXPECT_FALSE(view->getReturnAnimation()->isPlaying());
}

TEST_F(CarriedObjectTest, DroppedAtOnceIsHomeAtOnce) {
    view->processInput(hoverAt(700, 300));
    // Position, depth and the script call are all settled inside this one call, with no update in
    // between.
    view->dropTakenObject(object, true);
    EXPECT_EQ(view->getCarriedNode(), nullptr);
    EXPECT_FLOAT_EQ(node->getPosition().x, 100.0f);
    EXPECT_EQ(node->getPosZ(), 3.0f);
    EXPECT_EQ(events(), Events({"lua __Generated_L3AT2_onObjectDropped"}));
}

// The view is left or unloaded while it carries the object or flies it home: the trigger
// hears of a flight once, and a reloaded view carries nothing, so the pointer over it moves
// no node of the scene that went.
TEST_F(CarriedObjectTest, AViewLeftOrUnloadedCarriesNothingWhenItComesBack) {
    struct Case {
        const char* what;
        bool dropped;
        bool left;
        Events told;
    };
    // The trigger is told when the object lands, not when the flight starts. Leaving the view
    // forces the landing and so one call; unloading in mid-flight just forgets the object.
    const Case cases[] = {
        {"flying, left then unloaded", true, true, {"lua __Generated_L3AT2_onObjectDropped"}},
        {"flying, unloaded", true, false, {}},
        {"carried, unloaded", false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case uses the object taken in SetUp(). Later ones take it again and fetch the
        // node anew, because the reload has replaced the scene and the old pointer belongs to the
        // one that went.
        if (view->getCarriedNode() == nullptr) {
            view->takeObject(object);
            node = view->getCarriedNode();
            ASSERT_NE(node, nullptr);
        }
        view->processInput(hoverAt(376, 68));
        if (c.dropped) view->dropTakenObject(object, false);
        // Cleared after the drop, so only what leaving, unloading and coming back report is
        // counted.
        events().clear();
        if (c.left) {
            view->deactivate();
            // Home at once, though no update flew it there.
            EXPECT_EQ(view->getCarriedNode(), nullptr);
            EXPECT_FLOAT_EQ(node->getPosition().x, 100.0f);
            EXPECT_EQ(node->getPosZ(), 3.0f);
        }
        // The node must not be read after this, as its scene is gone. The trigger object is not
        // part of the scene and is used again below.
        view->unload();
        view->load();
        view->update(0.05f);
        EXPECT_EQ(view->getCarriedNode(), nullptr);
        EXPECT_FALSE(view->getReturnAnimation()->isPlaying());
        // The result is 0 for a loaded view with nothing to do. Were the old node still held, this
        // hover would move it.
        EXPECT_EQ(view->processInput(hoverAt(300, 300)), 0);
        // A drop at once finds no flight left to tell of.
        view->dropTakenObject(object, true);
        Events told;
        for (const std::string& e : events()) {
            if (e.find("onObjectDropped") != std::string::npos) told.push_back(e);
        }
        EXPECT_EQ(told, c.told);
    }
}

// Dropped again while it flies home, with no object taken (as a view change or the
// close-up's closing does): the trigger hears of its object once.
TEST_F(CarriedObjectTest, ASecondDropWhileItFliesTellsTheTriggerOnce) {
    for (const bool atOnce : {true, false}) {
        SCOPED_TRACE(atOnce ? "at once" : "flying");
        if (view->getCarriedNode() == nullptr) view->takeObject(object);
        view->processInput(hoverAt(376, 68));
        events().clear();
        view->dropTakenObject(object, false);
        // No object is named, so this acts on the flight already under way: at once it lands
        // immediately, otherwise the flight goes on.
        view->dropTakenObject(nullptr, atOnce);
        EXPECT_EQ(view->getReturnAnimation()->isPlaying(), !atOnce);
        // All 100 steps run even after the landing, so a second report from a later update would
        // show up in the events.
        for (int i = 0; i < 100; ++i) view->updateObjectReturn(0.05f);
        EXPECT_FALSE(view->getReturnAnimation()->isPlaying());
        EXPECT_EQ(view->getCarriedNode(), nullptr);
        EXPECT_FLOAT_EQ(node->getPosition().x, 100.0f);
        EXPECT_EQ(events(), Events({"lua __Generated_L3AT2_onObjectDropped"}));
    }
}

TEST_F(ViewInputTest, AViewThatIsNotLoadedIgnoresInput) {
    load({area(1, 50, 50, 100, 100)});
    // The load() helper has loaded the view, so it is unloaded again. The same release on a loaded
    // view gives 1.
    view->unload();
    EXPECT_EQ(view->processInput(releaseAt(50, 50)), 0);
    EXPECT_TRUE(clicks().empty());
}

}  // namespace
