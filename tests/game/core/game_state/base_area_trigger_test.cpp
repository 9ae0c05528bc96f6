/*
 * Checks area triggers in three respects: hit tests and corners, the description built from a
 * view's keys, and the calls into Lua. The geometry tests fill a view and a trigger directly,
 * without a world. The others go through build(), which writes one view with id 7, loads it
 * through the factory and returns its triggers. View id and trigger id together form the names of
 * the script functions, so L7AT2 belongs to trigger 2 of view 7. Some tests then take the factory
 * or the Lua state away from the host to see what a trigger still answers.
 */
#include "game_state/base_area_trigger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <lua.hpp>

#include "log_capture.h"
#include "view_test_support.h"

namespace {

using viewtest::key;
using viewtest::list;
using viewtest::triggerEntry;
using viewtest::viewEntry;

// There is one static view behind all calls, so a second call also moves the view that earlier
// callers hold.
HOG::View* viewAt(float x, float y) {
    static HOG::View view;
    HOG::ViewDescription description;
    description.position = QN::Vector2<float>(x, y);
    view.initFromDescription(description);
    return &view;
}

// Sets only the common part of a trigger; the type and the ids keep the description's defaults.
viewtest::TestTrigger* makeTrigger(viewtest::TestTrigger& trigger, float cx, float cy, float w, float h, float angle) {
    HOG::TriggerDescription description;
    description.center = QN::Vector2<float>(cx, cy);
    description.size = QN::Vector2<float>(w, h);
    description.angle = angle;
    trigger.initCommon(description);
    return &trigger;
}

TEST(TriggerGeometryTest, HitTestsAreStrictAndTurnedByTheAngle) {
    struct Case {
        float cx, cy, w, h, angle, viewX, viewY, px, py;
        bool hit;
    };
    // The half sizes are 50 and 25. Turned by 90 degrees, the long side lies along y, so (0, 40)
    // hits as 40 < 50 and (40, 0) misses as 40 > 25. In the shifted cases the centre is (10, 10) +
    // (100, 200) = (110, 210).
    const Case cases[] = {
        {0, 0, 100, 50, 90, 0, 0, 0, 40, true},
        {0, 0, 100, 50, 90, 0, 0, 40, 0, false},
        {0, 0, 100, 50, 0, 0, 0, 40, 0, true},
        {0, 0, 100, 50, 0, 0, 0, 0, 40, false},
        // Edges miss, just inside hits.
        {0, 0, 100, 50, 0, 0, 0, 50, 0, false},
        {0, 0, 100, 50, 0, 0, 0, 0, -25, false},
        {0, 0, 100, 50, 0, 0, 0, 49.9f, 24.9f, true},
        // The centre is relative to the view's position.
        {10, 10, 20, 20, 0, 100, 200, 110, 210, true},
        {10, 10, 20, 20, 0, 100, 200, 10, 10, false},
    };
    for (const Case& c : cases) {
        viewtest::TestTrigger trigger;
        makeTrigger(trigger, c.cx, c.cy, c.w, c.h, c.angle);
        EXPECT_EQ(HOG::View::hitTestTrigger(&trigger, QN::Vector2<float>(c.px, c.py), viewAt(c.viewX, c.viewY)), c.hit)
            << "angle " << c.angle << " point " << c.px << "," << c.py;
    }
    // A null trigger counts as a miss.
    EXPECT_FALSE(HOG::View::hitTestTrigger(nullptr, QN::Vector2<float>(0, 0), viewAt(0, 0)));
}

TEST(TriggerGeometryTest, CornersAndCentreOnTheView) {
    viewtest::TestTrigger trigger;
    makeTrigger(trigger, 10, 20, 40, 20, 90);
    HOG::View* view = viewAt(100, 0);
    const QN::Vector2<float> centre = HOG::View::getTriggerCenter(view, &trigger);
    EXPECT_EQ(centre.x, 110.0f);
    EXPECT_EQ(centre.y, 20.0f);
    QN::Vector2<float> corners[4];
    HOG::View::getTriggerCorners(view, &trigger, corners);
    // (-w, -h) turned by +90 degrees becomes (+h, -w).
    const float expected[4][2] = {{120, 0}, {120, 40}, {100, 40}, {100, 0}};
    // The half sizes 20 and 10 lie around the centre (110, 20). The first corner (-20, -10) turns
    // into (10, -20) and lands on (120, 0); the rest follow around the box. The comparison has a
    // tolerance because the sine and cosine of 90 degrees are not exact in float.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(corners[i].x, expected[i][0], 1e-4f) << i;
        EXPECT_NEAR(corners[i].y, expected[i][1], 1e-4f) << i;
    }
}

class TriggerDescriptionTest : public ::testing::Test {
protected:
    std::vector<HOG::IBaseAreaTrigger*> build(const std::vector<std::string>& triggers, const std::string& script = "") {
        world.addViews({viewEntry("v", 7, viewtest::vectorKey("position", 100, 50) + list("areaTriggers", triggers))},
                       script);
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_EQ(world.factory.loadViews(), 0);
        return world.factory.getTriggers();
    }
    // The cast relies on the test world making its triggers as TestTrigger. The reference is good
    // only as long as the trigger lives.
    const HOG::TriggerDescription& description(HOG::IBaseAreaTrigger* trigger) {
        return *static_cast<viewtest::TestTrigger*>(trigger)->mDescription;
    }
    viewtest::ViewWorld world;
};

TEST_F(TriggerDescriptionTest, MissingKeysTakeTheirDefaults) {
    // The first argument is the type and the second the trigger id, so types 0 to 5 each appear
    // once with no further keys.
    const auto triggers = build({triggerEntry(0, 1), triggerEntry(1, 2), triggerEntry(2, 3), triggerEntry(3, 4),
                                 triggerEntry(4, 5), triggerEntry(5, 6)});
    ASSERT_EQ(triggers.size(), 6u);
    for (HOG::IBaseAreaTrigger* trigger : triggers) {
        const HOG::TriggerDescription& d = description(trigger);
        SCOPED_TRACE(d.type);
        // Type 4 is the one type here that hints leave out unless its keys say otherwise.
        EXPECT_EQ(trigger->isUsedByHints(), d.type != 4);
        EXPECT_FALSE(trigger->isEnabled());
        EXPECT_FALSE(trigger->isDead());
        EXPECT_EQ(trigger->getViewId(), 7);
        EXPECT_STREQ(trigger->getGlowEffectName(), "");
        // Not highlighted, and no animation: 0 would be the visualiser's first.
        EXPECT_FALSE(trigger->isHighlighted());
        EXPECT_EQ(trigger->getHighlightAnimation(), -1);
        EXPECT_EQ(d.transitionTriggerRelativeTrigger, -1);
        EXPECT_EQ(d.itemTriggerRelativeTrigger, -1);
        // No follow-up, like the other classes: 0 would wake the view's way back.
        EXPECT_EQ(d.animTriggerRelativeTrigger, -1);
        EXPECT_EQ(d.HOSItemTriggerPartOfGroup, -1);
        // These two switches are on by default, unlike singleUse, so leaving the key out does not
        // turn them off.
        EXPECT_TRUE(d.itemTriggerEnableAnimationNodes);
        EXPECT_TRUE(d.animTriggerEnableAnimationNodes);
        EXPECT_FALSE(d.singleUse);
        EXPECT_EQ(d.targetLocation, "");
    }
}

TEST_F(TriggerDescriptionTest, GivenKeysReachTheTrigger) {
    // Type 4 is not used by hints by default, so finding it used below proves that useByHints was
    // read. flag1 is left out between flag0 and flag2 and must read 0.
    const auto triggers = build({triggerEntry(
        4, 9,
        viewtest::vectorKey("center", 3, 4) + key("angle", "12.5") + key("enabled", "1") + key("dead", "1") +
            key("cursorType", "2") + key("debug", "1") + key("useByHints", "true") + key("flag0", "5") +
            key("flag2", "-3") + key("backlightParticleFX", std::string(70, 'g')) +
            key("targetLocation", "forest") + key("transitionTriggerRelativeTrigger", "4") +
            key("animTriggerEnableAnimationNodes", "false") + key("itemTriggerWrongItemApplied1", "rope") +
            key("highlight", "true") + key("highlightAnimation", "3"))});
    ASSERT_EQ(triggers.size(), 1u);
    HOG::IBaseAreaTrigger* trigger = triggers[0];
    const HOG::TriggerDescription& d = description(trigger);
    EXPECT_EQ(trigger->getTriggerId(), 9);
    EXPECT_EQ(trigger->getCenter().x, 3.0f);
    EXPECT_EQ(trigger->getAngle(), 12.5f);
    EXPECT_TRUE(trigger->isEnabled());
    EXPECT_TRUE(trigger->isDead());
    EXPECT_EQ(trigger->getCursorType(), 2);
    EXPECT_TRUE(trigger->isDebug());
    EXPECT_TRUE(trigger->isUsedByHints());
    EXPECT_EQ(trigger->getState(0), 5);
    EXPECT_EQ(trigger->getState(1), 0);
    EXPECT_EQ(trigger->getState(2), -3);
    // 70 characters were given; the name is cut to 63.
    EXPECT_EQ(std::string(trigger->getGlowEffectName()), std::string(63, 'g'));
    EXPECT_TRUE(trigger->isHighlighted());
    EXPECT_EQ(trigger->getHighlightAnimation(), 3);
    EXPECT_EQ(d.targetLocation, "forest");
    EXPECT_EQ(d.transitionTriggerRelativeTrigger, 4);
    EXPECT_FALSE(d.animTriggerEnableAnimationNodes);
    // The digit that ends the key is the index in the array.
    EXPECT_EQ(d.itemTriggerWrongItemApplied[1], "rope");
    QN::Vector2<float> screen(-1, -1);
    trigger->getScreenPosition(&screen);
    // The view's position plus the trigger's centre: 100 + 3 and 50 + 4.
    EXPECT_EQ(screen.x, 103.0f);
    EXPECT_EQ(screen.y, 54.0f);
    // With no view of that id the point still gets written: the centre alone.
    world.host.factory = nullptr;
    // Set back to -1, so the values from the call before can't pass for a new result.
    screen = QN::Vector2<float>(-1, -1);
    trigger->getScreenPosition(&screen);
    EXPECT_EQ(screen.x, 3.0f);
    EXPECT_EQ(screen.y, 4.0f);
}

TEST_F(TriggerDescriptionTest, ScriptCallShapes) {
    const auto triggers = build({triggerEntry(0, 2)},
                                "function __Generated_L7AT2_onObjectApplied(id) return id + 1 end\n"
                                "function __Generated_L7AT2_onInventoryItemApplied(name) return #name end\n"
                                "function __Generated_L7AT2_canInteract() return 1 end\n"
                                "function __Generated_L7AT2_getText() return 'hello' end\n");
    ASSERT_EQ(triggers.size(), 1u);
    auto* trigger = static_cast<viewtest::TestTrigger*>(triggers[0]);
    // The number goes to the script and comes back as 41 + 1. For "key" the script returns the
    // length of the string, 3, and the 1 from canInteract arrives as true.
    EXPECT_EQ(trigger->onObjectApplied(41), 42);
    EXPECT_EQ(trigger->onInventoryItemApplied("key"), 3);
    EXPECT_TRUE(trigger->canInteract());
    EXPECT_EQ(trigger->text(), "hello");
    // A missing handler is logged and refuses.
    LogCapture log;
    // onClick is the handler this script does not define, so the call meets nil.
    trigger->onClick();
    EXPECT_TRUE(log.contains("[***LUA ERROR***]: attempt to call a nil value"));
    // Without a Lua state every call refuses quietly.
    world.host.lua.reset();
    // The refusals are 0, false and an empty text. The same trigger worked a moment ago, so it
    // does not hold on to a Lua state of its own.
    EXPECT_EQ(trigger->onObjectApplied(41), 0);
    EXPECT_FALSE(trigger->canInteract());
    EXPECT_EQ(trigger->text(), "");
}

TEST_F(TriggerDescriptionTest, ForcedProcessingClicks) {
    const auto triggers = build({triggerEntry(0, 3)}, "clicks = 0\nfunction __Generated_L7AT3_onClick() clicks = clicks + 1 end\n");
    // Must run the script's onClick exactly once, which takes the global from 0 to 1.
    triggers[0]->forceTriggerProcessing();
    lua_State* state = world.host.lua->getState();
    lua_getglobal(state, "clicks");
    // A missing global would read as 0 and fail here too. lua_tonumber leaves the value on the
    // stack, hence the pop after it.
    EXPECT_EQ(lua_tonumber(state, -1), 1.0);
    lua_pop(state, 1);
}

}  // namespace
