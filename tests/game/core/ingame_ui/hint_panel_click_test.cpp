// The hint button pressed over a small world the search walks: the story's first-hint
// handler once, SKIP asking a minigame to skip only when it allows hints, the slot ribbons
// leaving one second after the click, the camera's pan and zoom, and a press that finds
// nothing doing nothing at all.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "hint_panel_fixture.h"
#include "profile_system.h"
#include "temp_directory.h"
#include "transformation_controller.h"
#include "view_world_fixture.h"

namespace {

using hinttest::HintPanelTest;
using hinttest::V2;

// Presses the hint button over views built for each test and checks what the press sets in motion:
// ribbons, camera tweens, a skip request or the story's Lua handler. A test pushes a zoomed view,
// adds triggers the search may use, charges the panel and calls hintBtnClicked, then reads the
// results from the panel, the view and the profile. The charge matters, since a press before it
// does nothing and an action hint spends it. The Lua handler only counts its calls in a global,
// which firstHints() reads back.
class HintPanelClickTest : public HintPanelTest {
protected:
    void SetUp() override {
        HintPanelTest::SetUp();
        profiles = std::make_unique<HOG::ProfileSystem>(folder.path() + "/");
        luaL_dostring(luaHost.lua.getState(),
                      "first_hints = 0 function onHintFirstClick() first_hints = first_hints + 1 end");
    }
    void TearDown() override {
        // The base fixture is torn down first, while the profile system still exists.
        HintPanelTest::TearDown();
        profiles.reset();
    }
    // A trigger the search can use now.
    viewfixture::PlainTrigger& usable(HOG::View& view, int32_t id, V2 center) {
        auto& trigger = addTrigger<viewfixture::PlainTrigger>(view, id, center, V2(40.0f, 40.0f));
        // The search needs both flags: the trigger must be enabled and also marked for use by
        // hints.
        trigger.setEnabled(true);
        trigger.setUseByHints(true);
        return trigger;
    }
    int firstHints() {
        lua_State* state = luaHost.lua.getState();
        lua_getglobal(state, "first_hints");
        const int n = static_cast<int>(lua_tointeger(state, -1));
        // Pops the value that lua_getglobal pushed, so repeated calls leave the Lua stack at the
        // same height.
        lua_pop(state, 1);
        return n;
    }
    // A view zoomed in twice, so that its camera has room to pan.
    HOG::View& zoomedView(int32_t type) {
        HOG::View& view = pushView(type);
        view.load();
        view.getTransformationController().zoomTo(2.0f, 0.0f);
        // A zero-length step puts the zoom into effect right away, so the test doesn't have to run
        // frames first.
        view.getTransformationController().getScaleTween().update(0.0f);
        return view;
    }

    viewfixture::LuaViewHost luaHost;
    testfiles::TempDirectory folder;
    std::unique_ptr<HOG::ProfileSystem> profiles;
};

TEST_F(HintPanelClickTest, TheFirstHintCallsTheStoryOnceAndAnActionHintMustRecharge) {
    HOG::View& top = zoomedView(0);
    usable(top, 4, V2(300.0f, 200.0f));
    panel->hintBtnClicked();
    EXPECT_EQ(firstHints(), 0);  // not charged yet
    ASSERT_TRUE(charge());
    // The pending flag starts at 1 in a new profile. The first successful hint calls the handler
    // and clears it to 0, which is why the second hint further down leaves the count at 1.
    ASSERT_EQ(profiles->getCurrentProfile()->mOptions.firstHintPending, 1);
    panel->hintBtnClicked();
    EXPECT_EQ(firstHints(), 1);
    EXPECT_EQ(profiles->getCurrentProfile()->mOptions.firstHintPending, 0);
    EXPECT_FALSE(panel->isCharged());
    EXPECT_TRUE(panel->getSceneRibbons()->isActive());
    // The ribbons head for the trigger's centre, as given to usable().
    EXPECT_EQ(panel->getSceneRibbons()->getTarget(), V2(300.0f, 200.0f));
    ASSERT_TRUE(charge());
    panel->hintBtnClicked();
    EXPECT_EQ(firstHints(), 1);
}

TEST_F(HintPanelClickTest, TheCameraPansTowardTheTargetOverAQuarterSecondOutsideCloseUps) {
    for (int32_t type : {0, 1}) {
        SCOPED_TRACE(type);
        // Removes the previous pass's view, so the search meets only the one built for this type.
        world.stack.clear();
        HOG::View& top = zoomedView(type);
        usable(top, 4, V2(300.0f, 200.0f));
        ASSERT_TRUE(charge());
        panel->hintBtnClicked();
        const HOG::Vector2Tween& pan = top.getTransformationController().getPositionTween();
        // Type 1 is the close-up, where the hint must leave the camera still.
        EXPECT_EQ(pan.active != 0, type == 0);
        // For the trigger at (300, 200) the pan ends at (400 - 300, 300 - 200) = (100, 100).
        if (type == 0) {
            // Toward (W / 2 - x, H / 2 - y) of the fixture's 800 x 600 workspace.
            EXPECT_EQ(pan.end, V2(100.0f, 100.0f));
            EXPECT_FLOAT_EQ(pan.duration, 0.25f);
        }
    }
}

TEST_F(HintPanelClickTest, AnObjectHintSendsTheSlotRibbonsOneSecondAfterThePress) {
    HOG::View& top = zoomedView(0);
    // This is the object the box below needs, matched by id 2. It is not marked for hints itself;
    // the search reaches it through the box.
    addTrigger<viewfixture::PlainTrigger>(top, 2, V2(620.0f, 150.0f), V2(120.0f, 100.0f));
    HOG::TriggerDescription needsObject;
    needsObject.itemTriggerApplicableObjectID = 2;
    auto& box = addTrigger<HOG::ItemTrigger>(top, 3, V2(700.0f, 300.0f), V2(140.0f, 100.0f), needsObject);
    box.setEnabled(true);
    box.setUseByHints(true);
    ASSERT_TRUE(charge());
    panel->hintBtnClicked();
    EXPECT_FLOAT_EQ(panel->getSlotTimer(), 0.0f);
    // The view was zoomed to 2, so an end value of 1 shows that the press sends the camera back to
    // normal scale.
    EXPECT_EQ(top.getTransformationController().getScaleTween().end, 1.0f);
    // Seven frames make 0.875 s, still short of the second, so the slot ribbons keep their earlier
    // target.
    for (int i = 0; i < 7; ++i) panel->update(0.125f);
    EXPECT_EQ(panel->getSlotRibbons()->getTarget(), V2(-100.0f, 0.0f));
    panel->update(0.125f);
    // The eighth frame reaches 1 s and the ninth passes it. By then the ribbons aim at the needed
    // object's centre, not at the box's (700, 300).
    panel->update(0.125f);
    EXPECT_EQ(panel->getSlotRibbons()->getTarget(), V2(620.0f, 150.0f));
}

TEST_F(HintPanelClickTest, SkipAsksAnUnfinishedMinigameToSkipOnlyWhenItAllowsHints) {
    hinttest::KindExtension minigame(1);
    HOG::View& top = zoomedView(0);
    top.setExtension(&minigame);
    usable(top, 4, V2(300.0f, 200.0f));
    // Sent once the extension is in place, so that the panel takes notice of the minigame and
    // switches to skip mode.
    send(HOG::GMT_VIEW_ACTIVATED);
    ASSERT_TRUE(panel->isSkipMode());
    struct Case {
        uint8_t enableHint, finished;
        bool skips, hints;
    };
    // An unfinished minigame that forbids hints gets neither a skip nor a hint, one that allows
    // them is asked to skip, and a finished one lets the press give an ordinary hint.
    for (const Case& c : {Case{0, 0, false, false}, Case{1, 0, true, false}, Case{1, 1, false, true}}) {
        // Labels the passes 0, 10 and 11: the tens digit is enableHint, the units digit is
        // finished.
        SCOPED_TRACE(int(c.enableHint) * 10 + c.finished);
        minigame.mEnableHint = c.enableHint;
        minigame.mFinished = c.finished;
        minigame.mSkipRequested = 0;
        // Ribbons may still be active from before, so they are stopped to make sure that any
        // activity seen later comes from this press.
        panel->getSceneRibbons()->stop();
        ASSERT_TRUE(charge());
        panel->hintBtnClicked();
        EXPECT_EQ(minigame.mSkipRequested != 0, c.skips);
        EXPECT_EQ(panel->getSceneRibbons()->isActive(), c.hints);
        // Asking for the skip leaves the button as it was.
        if (!c.hints) {
            EXPECT_TRUE(panel->isCharged());
        }
    }
    // The view unloads after this test's extension is gone.
    top.setExtension(nullptr);
}

TEST_F(HintPanelClickTest, APressThatFindsNothingDoesNothing) {
    // The view has no triggers, so the search comes back empty.
    HOG::View& top = zoomedView(0);
    ASSERT_TRUE(charge());
    panel->getSceneRibbons()->stop();
    panel->hintBtnClicked();
    // The charge is kept, so the player loses nothing by a fruitless press.
    EXPECT_TRUE(panel->isCharged());
    EXPECT_FALSE(panel->getSceneRibbons()->isActive());
    EXPECT_EQ(firstHints(), 0);
    EXPECT_FALSE(top.getTransformationController().getPositionTween().active != 0);
}

}  // namespace
