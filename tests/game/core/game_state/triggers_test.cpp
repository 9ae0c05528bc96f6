/*
 * Drives area triggers through their public calls and compares the recorded events, in exact order
 * where the order matters. Triggers are built from text entries loaded into a view; clicks,
 * applied objects or items, and activation then leave strings in the shared log behind events()
 * and messages in the fixture's host. That log is one running list, so a test that acts more than
 * once either clears it between steps or loads again. Trigger state such as dead and enabled is
 * checked beside the log. The last test needs no world and feeds the id list parser directly.
 */
#include "game_state/triggers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "log_capture.h"
#include "trigger_world_recorder.h"

namespace {

using viewtest::events;
using viewtest::key;
using viewtest::list;
using viewtest::triggerEntry;
using viewtest::viewEntry;
using Events = std::vector<std::string>;

// GoogleTest builds a new object of this class for each test, so items, script answers and
// triggers set up in one test are gone in the next.
class TriggersTest : public ::testing::Test {
protected:
    // View 3 "hall" with the given triggers; view 4 "attic" for transitions.
    void load(const std::vector<std::string>& triggers) {
        // The view id 3 reappears in the expected strings, as L3 in script names and as "3:"
        // before node names, so changing it here means changing them too. The name "attic" is what
        // the transition tests give as their target.
        fixture.load({viewEntry("hall", 3, list("areaTriggers", triggers)), viewEntry("attic", 4)});
    }
    // Looks up by trigger id, not by position in the list, and only in view 3. The test that needs
    // view 0 asks the fixture directly.
    HOG::IBaseAreaTrigger* trigger(int32_t id) { return fixture.trigger(3, id); }
    template <typename T>
    T* as(int32_t id) {
        // The cast gives null both for a missing trigger and for one of another class, so tests
        // that use the result at once depend on the type number in their entry being right.
        return dynamic_cast<T*>(trigger(id));
    }
    std::vector<int> messageTypes() const {
        std::vector<int> types;
        for (const HOG::GameMessage& message : fixture.views.host.messages) types.push_back(message.type);
        return types;
    }

    viewtest::TriggerWorldFixture fixture;
};

// The first argument of triggerEntry is the type and the second the id. Ids here are the type plus
// one, so type 0 is found under id 1 and type 5 under id 6.
TEST_F(TriggersTest, EachTypeBuildsItsClass) {
    load({triggerEntry(0, 1), triggerEntry(1, 2), triggerEntry(2, 3), triggerEntry(3, 4), triggerEntry(4, 5),
          triggerEntry(5, 6)});
    for (int32_t type = 0; type < 6; ++type) {
        // This has to be an ASSERT, since the next line calls through the pointer.
        ASSERT_NE(trigger(type + 1), nullptr) << type;
        EXPECT_EQ(trigger(type + 1)->getType(), type);
    }
    // The type number alone would not show which class was built, so each cast checks the class as
    // well.
    EXPECT_NE(as<HOG::AreaTrigger>(1), nullptr);
    EXPECT_NE(as<HOG::TriggerObject>(2), nullptr);
    EXPECT_NE(as<HOG::TransitionTrigger>(3), nullptr);
    EXPECT_NE(as<HOG::ItemTrigger>(4), nullptr);
    EXPECT_NE(as<HOG::AnimationTrigger>(5), nullptr);
    EXPECT_NE(as<HOG::HOSItemTrigger>(6), nullptr);
}

// Script names are put together from the view id, a kind, the trigger id and the event. Trigger 5
// in view 3 gives L3AT5, while the object trigger 6 gives L3TO6 except for taking and dropping.
TEST_F(TriggersTest, ScriptEventsUseTheirNameShapes) {
    load({triggerEntry(0, 5), triggerEntry(1, 6, key("sceneObjectTriggerSceneNode", "key"))});
    HOG::IBaseAreaTrigger* area = trigger(5);
    auto* object = as<HOG::TriggerObject>(6);
    struct Case {
        const char* what;
        // Both triggers are passed to each action so that one table can hold both kinds. The
        // lambdas capture nothing, which is what lets them convert to a plain function pointer.
        void (*act)(HOG::IBaseAreaTrigger*, HOG::TriggerObject*);
        Events expected;
    };
    // The order inside a row counts: showing the object runs its script before its scene node is
    // enabled, while a click takes the object before the script hears of it. The node event
    // appears because entry 6 names the scene node "key".
    const Case cases[] = {
        {"area init", [](HOG::IBaseAreaTrigger* a, HOG::TriggerObject*) { a->onInit(); },
         {"lua __Generated_L3AT5_onInit"}},
        {"area shown", [](HOG::IBaseAreaTrigger* a, HOG::TriggerObject*) { a->invokeOnActivate(); },
         {"lua __Generated_L3AT5_onLocationShowed"}},
        {"area click", [](HOG::IBaseAreaTrigger* a, HOG::TriggerObject*) { a->onClick(); },
         {"lua __Generated_L3AT5_onClick"}},
        {"area over", [](HOG::IBaseAreaTrigger* a, HOG::TriggerObject*) { a->onMouseOver(); },
         {"lua __Generated_L3AT5_onMouseOver"}},
        {"area leave", [](HOG::IBaseAreaTrigger* a, HOG::TriggerObject*) { a->onMouseLeave(); },
         {"lua __Generated_L3AT5_onMouseLeave"}},
        {"object init", [](HOG::IBaseAreaTrigger*, HOG::TriggerObject* o) { o->onInit(); },
         {"lua __Generated_L3TO6_onInit"}},
        {"object shown", [](HOG::IBaseAreaTrigger*, HOG::TriggerObject* o) { o->invokeOnActivate(); },
         {"lua __Generated_L3TO6_onLocationShowed", "now enable 3:key=1"}},
        {"object over", [](HOG::IBaseAreaTrigger*, HOG::TriggerObject* o) { o->onMouseOver(); },
         {"lua __Generated_L3TO6_onMouseOver"}},
        {"object leave", [](HOG::IBaseAreaTrigger*, HOG::TriggerObject* o) { o->onMouseLeave(); },
         {"lua __Generated_L3TO6_onMouseLeave"}},
        // Taking and dropping are spelled with "AT".
        {"object click", [](HOG::IBaseAreaTrigger*, HOG::TriggerObject* o) { o->onClick(); },
         {"take 6", "lua __Generated_L3AT6_onObjectToken"}},
        {"object dropped", [](HOG::IBaseAreaTrigger*, HOG::TriggerObject* o) { o->dropped(); },
         {"lua __Generated_L3AT6_onObjectDropped"}},
    };
    for (const Case& c : cases) {
        // Without this, events from the previous row would still be in the log and the exact
        // comparison would fail.
        events().clear();
        c.act(area, object);
        EXPECT_EQ(events(), c.expected) << c.what;
    }
    // An object trigger accepts neither another object nor an item and answers 0 to both.
    EXPECT_EQ(object->onObjectApplied(1), 0);
    EXPECT_EQ(object->onInventoryItemApplied("key"), 0);
}

// The number answered by the script becomes the result and also picks the follow-up. With 1 the
// thing is accepted: an object is dropped and disabled, an item is deselected. With 0 a refusal
// text is shown, and 2 refuses without one.
TEST_F(TriggersTest, AreaTriggerAnswersAndTheirMessages) {
    load({triggerEntry(0, 5)});
    fixture.world.define("key", 11);
    struct Case {
        const char* answer;
        int32_t result;
        Events objectEvents;
        Events itemEvents;
    };
    const Case cases[] = {
        {"1", 1, {"lua __Generated_L3AT5_onObjectApplied 9", "drop", "disable 9"},
         {"lua __Generated_L3AT5_onInventoryItemApplied key", "select none"}},
        // The quiet refusal shows nothing, on either path.
        {"2", 2, {"lua __Generated_L3AT5_onObjectApplied 9"}, {"lua __Generated_L3AT5_onInventoryItemApplied key"}},
        {"0", 0, {"lua __Generated_L3AT5_onObjectApplied 9", "show BAD_OBJECT_APPLIED_0 3.0"},
         {"lua __Generated_L3AT5_onInventoryItemApplied key", "show BAD_OBJECT_APPLIED_0 3.0"}},
    };
    for (const Case& c : cases) {
        // Both handlers get the same answer, so one row covers the object path and the item path.
        fixture.answer("__Generated_L3AT5_onObjectApplied", c.answer);
        fixture.answer("__Generated_L3AT5_onInventoryItemApplied", c.answer);
        events().clear();
        EXPECT_EQ(trigger(5)->onObjectApplied(9), c.result) << c.answer;
        EXPECT_EQ(events(), c.objectEvents) << c.answer;
        // The two paths have different expected events, so the log is emptied between them.
        events().clear();
        EXPECT_EQ(trigger(5)->onInventoryItemApplied("key"), c.result) << c.answer;
        EXPECT_EQ(events(), c.itemEvents) << c.answer;
    }
}

// The answers are Lua expressions, which is why a text answer carries its own quotes and
// string.rep can make a long one.
TEST_F(TriggersTest, AreaTriggerApplicableItemNameAndInteraction) {
    load({triggerEntry(0, 5)});
    auto* area = as<HOG::AreaTrigger>(5);
    struct Case {
        const char* answer;
        std::string name;
    };
    // "0" and no answer both mean no item; a long answer is cut to the field.
    const Case cases[] = {{"'lamp'", "lamp"}, {"'0'", ""}, {"nil", ""}, {"string.rep('x', 70)", std::string(63, 'x')}};
    // The longest row answers 70 characters and gets 63 back, so a name longer than that cannot be
    // told from its first 63 characters.
    for (const Case& c : cases) {
        fixture.answer("__Generated_L3AT5_getApplicableItemNameScript", c.answer);
        EXPECT_EQ(std::string(area->getApplicableItemName()), c.name) << c.answer;
    }
    // In Lua the number 0 counts as true, so the trigger has to judge the value itself: 1 allows
    // the interaction and 0 forbids it.
    fixture.answer("__Generated_L3AT5_canInteractHandlerScript", "1");
    EXPECT_TRUE(area->canInteract());
    fixture.answer("__Generated_L3AT5_canInteractHandlerScript", "0");
    EXPECT_FALSE(area->canInteract());
}

// Builds an enabled entry of type 3, the item trigger. Further keys are appended as text, so an
// empty string adds nothing.
std::string itemTrigger(int id, const std::string& more) { return triggerEntry(3, id, key("enabled", "1") + more); }

TEST_F(TriggersTest, ItemTriggerWithoutRequirementsRunsItsWholeActionOnAClick) {
    // Trigger 7 starts dead and without the enabled key, so waking it has to change both flags.
    // Trigger 0 is a live transition that must stay untouched.
    load({itemTrigger(5, key("itemTriggerItemName", "coin") + key("itemTriggerAnimation", "lid") +
                             key("itemTriggerItemSceneNode", "coin_node") + key("itemTriggerDelay", "1.5") +
                             key("itemTriggerRelativeTrigger", "7")),
          triggerEntry(0, 7, key("dead", "1")), triggerEntry(2, 0, key("enabled", "1"))});
    trigger(5)->onClick();
    // The full sequence is fixed here: the script hook first, then the animation and item nodes,
    // the item itself, the follow-up trigger, the closing hook and last the message. Later tests
    // of this class check only the parts that differ.
    const Events expected = {"lua __Generated_L3AT5_beforeActionDone",
                             "queue enable 3:lid=1",
                             "queue rewindBegin 3:lid",
                             "queue play 3:lid=1",
                             "queue enable 3:coin_node=0",
                             "lock 15",
                             "add coin",
                             "sound 5",
                             "changed 7 on",
                             "lua __Generated_L3AT5_onActionDone",
                             "message 24"};
    EXPECT_EQ(events(), expected);
    // The action uses the trigger up, leaving it both dead and disabled, and puts its follow-up in
    // the opposite state.
    EXPECT_TRUE(trigger(5)->isDead());
    EXPECT_FALSE(trigger(5)->isEnabled());
    EXPECT_TRUE(trigger(7)->isEnabled());
    EXPECT_FALSE(trigger(7)->isDead());
    // No object is needed, so the way back (trigger 0) is not used up.
    EXPECT_FALSE(trigger(0)->isDead());
    // The message carries the trigger itself, so a receiver can tell which one acted.
    EXPECT_EQ(fixture.views.host.messages.back().object, trigger(5));
}

TEST_F(TriggersTest, ItemTriggerClicksAndAppliedThings) {
    fixture.world.define("key", 11);
    fixture.world.define("stone", 12);
    fixture.world.define("stick", 13);
    // Trigger 5 wants an item and has a text for it, trigger 6 wants the same item without a text,
    // and trigger 8 wants object 2. On trigger 5 only wrong-item slot 1 is filled, which checks
    // that an empty slot 0 does not end the search.
    load({itemTrigger(5, key("itemTriggerApplicableItemName", "key") + key("itemTriggerMessage", "NEED_KEY") +
                             key("itemTriggerWrongItemApplied1", "stone") +
                             key("itemTriggerWrongItemAppliedMessage1", "NOT_STONE")),
          itemTrigger(6, key("itemTriggerApplicableItemName", "key")),
          itemTrigger(8, key("itemTriggerApplicableObjectID", "2")), triggerEntry(1, 2, key("enabled", "1"))});
    struct Case {
        const char* what;
        int32_t id;
        // Clicks return nothing, so their lambdas return 0 to fit the same signature as the two
        // apply calls.
        int32_t (*act)(HOG::IBaseAreaTrigger*);
        int32_t result;
        Events expected;
    };
    // Only a listed wrong item gives 2 and its text. An item that exists but is not listed, an
    // undefined one, an empty name and a thing of the wrong kind all give 0 and leave the log
    // empty.
    const Case cases[] = {
        {"click with a message", 5, [](HOG::IBaseAreaTrigger* t) { t->onClick(); return 0; }, 0, {"show NEED_KEY 3.0"}},
        {"click without a message", 6, [](HOG::IBaseAreaTrigger* t) { t->onClick(); return 0; }, 0, {}},
        // Message 0 is empty, message 1 still shows.
        {"wrong item 1", 5, [](HOG::IBaseAreaTrigger* t) { return t->onInventoryItemApplied("stone"); }, 2,
         {"show NOT_STONE 3.0"}},
        {"other item", 5, [](HOG::IBaseAreaTrigger* t) { return t->onInventoryItemApplied("stick"); }, 0, {}},
        {"unknown item", 5, [](HOG::IBaseAreaTrigger* t) { return t->onInventoryItemApplied("ghost"); }, 0, {}},
        {"no name", 5, [](HOG::IBaseAreaTrigger* t) { return t->onInventoryItemApplied(""); }, 0, {}},
        {"object to an item place", 5, [](HOG::IBaseAreaTrigger* t) { return t->onObjectApplied(2); }, 0, {}},
        {"wrong object", 8, [](HOG::IBaseAreaTrigger* t) { return t->onObjectApplied(3); }, 0, {}},
    };
    // These rows run before the accepted cases below because a success uses the trigger up, while
    // a refusal must leave it alive for the next row.
    for (const Case& c : cases) {
        events().clear();
        EXPECT_EQ(c.act(trigger(c.id)), c.result) << c.what;
        EXPECT_EQ(events(), c.expected) << c.what;
        EXPECT_FALSE(trigger(c.id)->isDead()) << c.what;
    }
    // An unfilled slot reads as id 0, and the filled one holds the id the world gave to "stone",
    // which is 12.
    EXPECT_EQ(as<HOG::ItemTrigger>(5)->getWrongItemId(0), 0);
    EXPECT_EQ(as<HOG::ItemTrigger>(5)->getWrongItemId(1), 12);

    events().clear();
    // The right item returns 1, runs the action and is taken out of the inventory. Only its
    // presence in the log is checked, since the full order is covered by the click test.
    EXPECT_EQ(trigger(5)->onInventoryItemApplied("key"), 1);
    EXPECT_EQ(events()[0], "lua __Generated_L3AT5_beforeActionDone");
    EXPECT_NE(std::find(events().begin(), events().end(), "remove key"), events().end());
    EXPECT_TRUE(trigger(5)->isDead());

    events().clear();
    EXPECT_EQ(trigger(8)->onObjectApplied(2), 1);
    const Events objectSteps = {"drop", "disable 2"};
    // std::search finds the two steps only as an unbroken run, so "drop" must be followed directly
    // by "disable 2".
    EXPECT_NE(std::search(events().begin(), events().end(), objectSteps.begin(), objectSteps.end()), events().end());
    // The applied object is used up along with the place that took it.
    EXPECT_TRUE(trigger(2)->isDead());
}

// canInteract looks at the inventory as it is at the moment of the call: the items are changed
// after loading, through the references returned by define, and the answer changes with them.
TEST_F(TriggersTest, ItemTriggerInteractionNeedsTheWholeItem) {
    // This local hides the imported helper of the same name, so the entries below spell out
    // viewtest::key.
    HOG::InventoryItem& key = fixture.world.define("key", 11);
    HOG::InventoryItem& amulet = fixture.world.define("amulet", 12);
    // A group item counts only when complete. With a maximum of 3, being present with 2 parts is
    // refused and 3 parts are accepted.
    amulet.isGroup = 1;
    amulet.maxGroupCount = 3;
    load({itemTrigger(5, viewtest::key("itemTriggerApplicableItemName", "key")),
          itemTrigger(6, viewtest::key("itemTriggerApplicableItemName", "amulet")), itemTrigger(7, ""),
          itemTrigger(8, viewtest::key("itemTriggerApplicableItemName", "ghost"))});
    // No requirement means the interaction is allowed, while a required item that the world does
    // not know means it is not.
    EXPECT_TRUE(trigger(7)->canInteract());
    EXPECT_FALSE(trigger(8)->canInteract());
    EXPECT_FALSE(trigger(5)->canInteract());
    key.present = 1;
    EXPECT_TRUE(trigger(5)->canInteract());
    amulet.present = 1;
    amulet.groupCount = 2;
    EXPECT_FALSE(trigger(6)->canInteract());
    amulet.groupCount = 3;
    EXPECT_TRUE(trigger(6)->canInteract());
}

TEST_F(TriggersTest, SingleUseTransitionWakesItsFollowUp) {
    // Trigger 7 starts dead but enabled, unlike the follow-up in the item test. That is why the
    // log below has "changed 7 off" before "changed 7 on".
    load({triggerEntry(2, 5, key("enabled", "1") + key("targetLocation", "attic") + key("singleUse", "true") +
                                 key("transitionTriggerItemSceneNode", "ladder") +
                                 key("transitionTriggerRelativeTrigger", "7")),
          triggerEntry(0, 7, key("enabled", "1") + key("dead", "1")), triggerEntry(2, 8)});
    trigger(5)->onClick();
    // The target view is opened before the follow-up is woken and the ladder node is hidden, and
    // the message closes the sequence.
    const Events expected = {"lua __Generated_L3AT5_beforeActionDone",
                             "open attic with fade",
                             "changed 7 off",
                             "changed 7 on",
                             "queue enable 3:ladder=0",
                             "sound 2",
                             "message 22"};
    EXPECT_EQ(events(), expected);
    EXPECT_TRUE(trigger(5)->isDead());
    EXPECT_TRUE(trigger(7)->isEnabled());
    EXPECT_FALSE(trigger(7)->isDead());

    // At once: no fade and no sound. Without a target nothing happens.
    events().clear();
    // Trigger 5 is already dead here, yet the direct call still opens the view, so being dead does
    // not stop performTransition itself. Index 1 is the open event because the script hook comes
    // first.
    as<HOG::TransitionTrigger>(5)->performTransition(true);
    EXPECT_EQ(events()[1], "open attic at once");
    EXPECT_EQ(std::count(events().begin(), events().end(), "sound 2"), 0);
    events().clear();
    trigger(8)->onClick();
    EXPECT_TRUE(events().empty());
}

// The script hooks enclose the node commands, and the message follows the second hook. Only the
// middle part depends on the keys, so the rows list just that.
TEST_F(TriggersTest, AnimationTriggersQueueTheirAnimationAndUseThemselvesUp) {
    struct Case {
        const char* what;
        std::string keys;
        Events nodes;
        bool enabledAfter;
        bool deadAfter;
    };
    // The first row shows the defaults: forward play, nodes enabled and a single use. Reverse play
    // rewinds to the end first, so that playing backwards has the whole animation to run through.
    const Case cases[] = {
        {"single use", key("animTriggerAnimation", "door"),
         {"queue enable 3:door=1", "queue rewindBegin 3:door", "queue play 3:door=1"}, false, true},
        {"multiple use", key("animTriggerAnimation", "door") + key("animTriggerMultipleUse", "true"),
         {"queue enable 3:door=1", "queue rewindBegin 3:door", "queue play 3:door=1"}, true, false},
        {"reversed, nodes left alone",
         key("animTriggerAnimation", "door") + key("animTriggerPlayReverse", "true") +
             key("animTriggerEnableAnimationNodes", "false"),
         {"queue rewindEnd 3:door", "queue playReversed 3:door=1"}, false, true},
    };
    for (const Case& c : cases) {
        // Loading again gives each row a live trigger, as the single-use rows leave theirs dead.
        // The exact comparison also relies on the log being empty after the load.
        load({triggerEntry(4, 5, key("enabled", "1") + c.keys)});
        trigger(5)->onClick();
        Events expected = {"lua __Generated_L3AT5_beforeAnimationPlayed"};
        expected.insert(expected.end(), c.nodes.begin(), c.nodes.end());
        expected.push_back("lua __Generated_L3AT5_onAnimationPlayed");
        expected.push_back("message 23");
        EXPECT_EQ(events(), expected) << c.what;
        // A used-up trigger is dead and disabled, while one for multiple use keeps both flags as
        // they were.
        EXPECT_EQ(trigger(5)->isEnabled(), c.enabledAfter) << c.what;
        EXPECT_EQ(trigger(5)->isDead(), c.deadAfter) << c.what;
    }
}

// Id 0 is a real trigger, so a missing key must not read as 0. Trigger 0 is placed here dead to
// show the difference: a default of 0 would bring it back to life.
TEST_F(TriggersTest, AnimationTriggerWithoutFollowUpKeyWakesNothing) {
    // Without the key the follow-up reads as none, so the way back is left as it is.
    load({triggerEntry(4, 5, key("enabled", "1") + key("animTriggerDelay", "2")), triggerEntry(2, 0, key("dead", "1"))});
    EXPECT_EQ(as<HOG::AnimationTrigger>(5)->getRelativeTrigger(), -1);
    trigger(5)->onClick();
    EXPECT_TRUE(trigger(0)->isDead());
    EXPECT_FALSE(trigger(0)->isEnabled());
    // The delay key sets how long the lock lasts, even though this trigger names no animation.
    EXPECT_FLOAT_EQ(fixture.world.lockTime, 2.0f);
}

// Activating a view puts nodes straight into the state that matches each trigger, which is why the
// events begin with "now" and not with "queue" as they do after a click.
TEST_F(TriggersTest, ActivationReappliesNodeStatesUnderTheJournalGuard) {
    struct Case {
        const char* what;
        std::string entry;
        Events expected;
    };
    // An animation rests where its use would leave it. Played forwards, a live one stands at the
    // beginning and a dead one at the end; played in reverse, it is the other way round. Dead
    // triggers also enable the animation node and hide their item node, while a live transition
    // changes nothing.
    const Case cases[] = {
        {"dead reversed animation", triggerEntry(4, 5, key("dead", "1") + key("animTriggerAnimation", "door") +
                                                           key("animTriggerPlayReverse", "true") +
                                                           key("animTriggerItemSceneNode", "knob")),
         {"now play 3:door=0", "now enable 3:door=1", "now rewindBegin 3:door", "now enable 3:knob=0"}},
        {"live reversed animation",
         triggerEntry(4, 5, key("animTriggerAnimation", "door") + key("animTriggerPlayReverse", "true")),
         {"now play 3:door=0", "now rewindEnd 3:door"}},
        {"dead animation", triggerEntry(4, 5, key("dead", "1") + key("animTriggerAnimation", "door")),
         {"now play 3:door=0", "now enable 3:door=1", "now rewindEnd 3:door"}},
        {"dead item place", triggerEntry(3, 5, key("dead", "1") + key("itemTriggerAnimation", "lid") +
                                                   key("itemTriggerItemSceneNode", "coin")),
         {"now enable 3:coin=0", "now play 3:lid=0", "now enable 3:lid=1", "now rewindEnd 3:lid"}},
        {"live item place", triggerEntry(3, 5, key("itemTriggerAnimation", "lid")),
         {"now play 3:lid=0", "now rewindBegin 3:lid"}},
        {"dead transition", triggerEntry(2, 5, key("dead", "1") + key("transitionTriggerItemSceneNode", "ladder")),
         {"now enable 3:ladder=0"}},
        {"live transition", triggerEntry(2, 5, key("transitionTriggerItemSceneNode", "ladder")), {}},
        {"dead hidden item", triggerEntry(5, 5, key("dead", "1") + key("HOSItemTriggerItemSceneNode", "cup")),
         {"now enable 3:cup=0"}},
    };
    for (const Case& c : cases) {
        load({c.entry});
        trigger(5)->invokeOnActivate();
        EXPECT_EQ(events(), c.expected) << c.what;
        // The guard must be back at 0 after each activation, so whatever raises it during the call
        // has to lower it again on the same path.
        EXPECT_EQ(fixture.views.host.journal.getReplayGuard(), 0) << c.what;
    }
}

TEST_F(TriggersTest, FirstLocationItemTriggersLogTheirActivation) {
    // The log line appears for view id 0, so this test loads its own view instead of using load(),
    // which builds views 3 and 4.
    fixture.load({viewEntry("start", 0, list("areaTriggers", {triggerEntry(3, 1), triggerEntry(5, 2)}))});
    // Capturing starts after the load, so only lines written from here on are counted.
    LogCapture log;
    fixture.trigger(0, 1)->invokeOnActivate();
    fixture.trigger(0, 2)->invokeOnActivate();
    int count = 0;
    // The comparison yields 0 or 1, which is added up. Types 3 and 5 write the identical line,
    // hence the expected 2.
    for (const std::string& line : log.lines()) count += line == "void ItemTrigger::invokeOnActivate(), location01, 0";
    EXPECT_EQ(count, 2);
}

TEST_F(TriggersTest, HiddenObjectItemIsFoundOnlyWhileActive) {
    // The related ids come from free text with mixed separators: "3, 12;7" must give 3, 12 and 7
    // in that order.
    load({triggerEntry(5, 5, key("enabled", "1") + key("HOSItemTriggerItemSceneNode", "cup") +
                                 key("HOSItemTriggerPartOfGroup", "2") +
                                 key("HOSItemTriggerRelativeTriggersStr", "3, 12;7")),
          triggerEntry(5, 6, key("enabled", "1"))});
    auto* cup = as<HOG::HOSItemTrigger>(5);
    EXPECT_EQ(cup->getGroup(), 2);
    ASSERT_EQ(cup->getRelatedCount(), 3);
    EXPECT_EQ(cup->getRelated(0), 3);
    EXPECT_EQ(cup->getRelated(1), 12);
    EXPECT_EQ(cup->getRelated(2), 7);
    // Without the keys the group is -1 and the related list is empty.
    EXPECT_EQ(as<HOG::HOSItemTrigger>(6)->getGroup(), -1);
    EXPECT_EQ(as<HOG::HOSItemTrigger>(6)->getRelatedCount(), 0);

    // The item is enabled but not active, and a click then has no effect at all. The same click
    // counts once setActive(true) has been called.
    cup->onClick();
    EXPECT_TRUE(events().empty());
    EXPECT_FALSE(cup->isDead());
    cup->setActive(true);
    cup->onClick();
    // The message comes before the sound here, the reverse of the item and transition triggers.
    const Events expected = {"lua __Generated_L3AT5_onActionDone", "message 21", "sound 1"};
    EXPECT_EQ(events(), expected);
    EXPECT_TRUE(cup->isDead());
    EXPECT_FALSE(cup->isEnabled());
    // A nameless item is never found.
    events().clear();
    as<HOG::HOSItemTrigger>(6)->setActive(true);
    trigger(6)->onClick();
    EXPECT_TRUE(events().empty());
}

// The parser treats each run of digits as one id and everything else as a separator, with no error
// result for odd text.
TEST(TriggerIdListTest, DigitRunsAreIdsInOrder) {
    struct Case {
        const char* text;
        std::vector<int32_t> ids;
    };
    // The last row offers 18 numbers but expects 16 back, so numbers beyond the capacity of the
    // array are dropped without disturbing the earlier ones.
    std::vector<int32_t> many;
    for (int i = 1; i <= 16; ++i) many.push_back(i);
    // A minus sign is just another separator, so "-5" gives 5, and leading zeros vanish, so
    // "007x8" gives 7 and 8. A number too large for int32_t stops at 2147483647, and parsing goes
    // on with the next one.
    const Case cases[] = {
        {"3, 12;7", {3, 12, 7}},
        {"", {}},
        {",,;", {}},
        {"007x8", {7, 8}},
        {"-5", {5}},
        {"99999999999999999999,1", {2147483647, 1}},
        {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18", many},
    };
    for (const Case& c : cases) {
        int32_t ids[HOG::HOSItemTrigger::kMaxRelatedTriggers] = {};
        const int32_t count = HOG::parseTriggerIdList(c.text, ids, HOG::HOSItemTrigger::kMaxRelatedTriggers);
        // Only the first count entries belong to the result, so the rest of the array is left out
        // of the comparison.
        EXPECT_EQ(std::vector<int32_t>(ids, ids + count), c.ids) << c.text;
    }
}

}  // namespace
