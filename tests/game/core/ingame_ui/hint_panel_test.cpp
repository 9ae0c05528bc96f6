// The hint panel: its configuration and what is missing, the window's commands, the charge
// and its gauge (limits by SKIP and hard mode, a limit of 0), SKIP mode and its caption,
// where each kind of hint aims and which spends the charge, the inventory panel held in for
// a hint, the messages that stop the ribbons, and the map button.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/lex_binder.h"
#include "hint_panel_fixture.h"
#include "ingame_ui/inventory_panel_ui.h"
#include "profile_system.h"
#include "scene/marker.h"
#include "scene/text_scene_node.h"
#include "temp_directory.h"
#include "view_world_fixture.h"

namespace {

using hinttest::HintPanelTest;
using hinttest::V2;
using HOG::HintInfo;
using HOG::HintPanel;
using HOG::HintRibbonsConfig;

// Each test drives the panel the fixture's interface has already built, or builds another
// HintPanel over the same host and world. Panels read their files in loadConfig, so a test that
// wants other files replaces them in mFiles before that call. Time passes in steps of 0.125 s,
// which binary floats hold exactly, so eight steps make exactly one second. State is then set
// through the view stack, the current profile and messages, and read back through the panel's
// getters and markers. Here the configuration pointer is cleared in the constructor because SetUp
// reads it before the interface builds the panel.
class HintPanelWithoutConfigTest : public HintPanelTest {
protected:
    HintPanelWithoutConfigTest() { config = nullptr; }
};

// The panel under test was loaded in SetUp, so the message is looked for in the fixture's log,
// which is alive before that. A log created in the test body would start too late to hold it.
TEST_F(HintPanelWithoutConfigTest, WithoutItsFileEveryValueKeepsItsDefault) {
    EXPECT_TRUE(logged.contains("ERROR: Can't load hint config file!"));
    EXPECT_FLOAT_EQ(panel->getDisableTime(), 1.0f);
    EXPECT_FLOAT_EQ(panel->getDisableTimeHard(), 1.0f);
    EXPECT_FLOAT_EQ(panel->getMinigameDisableTime(), 1.0f);
    EXPECT_FLOAT_EQ(panel->getMinigameDisableTimeHard(), 1.0f);
    EXPECT_EQ(panel->getClickNode(), "");
    const HintRibbonsConfig& ribbons = panel->getRibbonsConfig();
    EXPECT_EQ(ribbons.spriteFile, "trail_sprites");
    EXPECT_EQ(ribbons.spriteTable, "s_trail_png");
    EXPECT_EQ(ribbons.effect, "");
    EXPECT_EQ(ribbons.flashEffect, "");
    EXPECT_FLOAT_EQ(ribbons.curvatureCoef, 0.5f);
    EXPECT_FLOAT_EQ(ribbons.flyingTime, 0.7f);
    EXPECT_FLOAT_EQ(ribbons.randomStartingDelay, 4.0f);
    EXPECT_FLOAT_EQ(ribbons.emitCoef, 0.7f);
    EXPECT_EQ(ribbons.ribbonsCount, 5);
    EXPECT_EQ(ribbons.segmentsCount, 15);
    EXPECT_EQ(ribbons.animFramesCount, 5);
    EXPECT_FALSE(ribbons.skipDrawing);
    // The rest of the panel is built all the same.
    EXPECT_NE(panel->getSceneRibbons(), nullptr);
    EXPECT_NE(panel->getProgressMarker(), nullptr);
}

// A second panel is loaded from a full file, while the fixture's panel still holds what it read
// from the partial one. The values in the full file differ from the defaults, so a key that was
// not read shows up as a mismatch.
TEST_F(HintPanelTest, EveryKeyOfItsFileIsReadAndAMissingOneKeepsItsDefault) {
    const char* full =
        "<root><disableTime v=\"5\"/><disableTimeHard v=\"10\"/><minigameDisableTime v=\"8\"/>"
        "<minigameDisableTimeHard v=\"15\"/><clickNode v=\"hint_ogg\"/><doActionParticle v=\"flash_xml\"/>"
        "<FlashEffect><SpriteFile v=\"file_lua\"/><SpriteTable v=\"table\"/><effect v=\"head_xml\"/>"
        "<curvatureCoef v=\"0.25\"/><ribbonFlyingTime v=\"1.5\"/><randomStartingDelay v=\"2\"/>"
        "<rbEmitCoef v=\"0.3\"/><ribbonsCount v=\"3\"/><rbSegmentsCount v=\"9\"/><animFramesCount v=\"7\"/>"
        "<skipRibbonDrawing v=\"1\"/></FlashEffect></root>";
    // This takes over the id of the file the fixture registered. The fixture's panel is already
    // loaded and does not read it again.
    mFiles.add("/config/hint_config.xml", full, "hint_config_xml");
    HintPanel read(&host, &world);
    read.loadConfig();
    EXPECT_FLOAT_EQ(read.getDisableTime(), 5.0f);
    EXPECT_FLOAT_EQ(read.getDisableTimeHard(), 10.0f);
    EXPECT_FLOAT_EQ(read.getMinigameDisableTime(), 8.0f);
    EXPECT_FLOAT_EQ(read.getMinigameDisableTimeHard(), 15.0f);
    EXPECT_EQ(read.getClickNode(), "hint_ogg");
    const HintRibbonsConfig& ribbons = read.getRibbonsConfig();
    // The flash comes from doActionParticle, which stands outside the FlashEffect element in the
    // file although it ends up in the ribbons' configuration.
    EXPECT_EQ(ribbons.flashEffect, "flash_xml");
    EXPECT_EQ(ribbons.spriteFile, "file_lua");
    EXPECT_EQ(ribbons.spriteTable, "table");
    EXPECT_EQ(ribbons.effect, "head_xml");
    EXPECT_FLOAT_EQ(ribbons.curvatureCoef, 0.25f);
    EXPECT_FLOAT_EQ(ribbons.flyingTime, 1.5f);
    EXPECT_FLOAT_EQ(ribbons.randomStartingDelay, 2.0f);
    EXPECT_FLOAT_EQ(ribbons.emitCoef, 0.3f);
    EXPECT_EQ(ribbons.ribbonsCount, 3);
    EXPECT_EQ(ribbons.segmentsCount, 9);
    EXPECT_EQ(ribbons.animFramesCount, 7);
    EXPECT_TRUE(ribbons.skipDrawing);
    // The two ribbon sets are checked as well as the configuration, since they are built from it:
    // the count of 3 and the skipped drawing have to reach them.
    EXPECT_EQ(read.getSceneRibbons()->getCount(), 3);
    EXPECT_TRUE(read.getSlotRibbons()->isSkipDrawing());
    // The fixture's own file names only some keys.
    const HintRibbonsConfig& partial = panel->getRibbonsConfig();
    EXPECT_FLOAT_EQ(partial.randomStartingDelay, 0.2f);
    EXPECT_FLOAT_EQ(partial.curvatureCoef, 0.5f);
    EXPECT_EQ(partial.ribbonsCount, 5);
}

// The panel is built over three scenes, and each part is expected to depend on its own node or
// marker alone. Without the gauge's marker, for example, the hint and map buttons still get
// theirs.
TEST_F(HintPanelTest, MissingWindowNodesAndMarkersAreLoggedAndLeaveTheirPartsOut) {
    struct Case {
        const char* what;
        std::string scene;
        std::vector<std::string> lines;
        bool progress, button, map;
    };
    // The lines of a case are the full set expected from the four known messages. In the second
    // case the gauge's node exists but carries a marker named "other", so the marker is reported
    // and the node is not. Its map node has just the "appear" marker, which is enough for the map
    // check.
    const Case cases[] = {
        {"no nodes",
         "<Scene>" + hudtest::sceneGroup("root_group") + "</Scene>",
         {"ERROR: Can't get eccum progress node in hint panel scene",
          "ERROR: Can't get hint button controller node in hint panel scene",
          "ERROR: Can't get map button controller node in hint panel scene"},
         false,
         false,
         false},
        {"a gauge without its marker",
         "<Scene>" +
             hudtest::sceneGroup("root_group", hinttest::markedGroup("hint_progress", 0, {"other"}) +
                                                   hinttest::markedGroup("hint_btn_controller", 0, {"open", "close"}) +
                                                   hinttest::markedGroup("map_button_controller", 0, {"appear"})) +
             "</Scene>",
         {"ERROR: Can't get proress marker for accumulation animation of hint panel"},
         false,
         true,
         true},
        {"everything", hinttest::panelScene(), {}, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mFiles.add("/scenes/hint_panel_scene.xml", c.scene, "hint_panel_scene_xml");
        // This log starts after the scene has been replaced and before loadConfig, so it holds the
        // messages of this case and none from an earlier one.
        LogCapture log;
        HintPanel built(&host, &world);
        built.loadConfig();
        for (const char* line : {"ERROR: Can't get eccum progress node in hint panel scene",
                                 "ERROR: Can't get proress marker for accumulation animation of hint panel",
                                 "ERROR: Can't get hint button controller node in hint panel scene",
                                 "ERROR: Can't get map button controller node in hint panel scene"}) {
            // Each known message is checked both ways: a listed one must be logged, and an
            // unlisted one must not be.
            const bool expected = std::find(c.lines.begin(), c.lines.end(), line) != c.lines.end();
            EXPECT_EQ(log.contains(line), expected) << line;
        }
        EXPECT_EQ(built.getProgressMarker() != nullptr, c.progress);
        EXPECT_EQ(built.getButtonOpenMarker() != nullptr, c.button);
        EXPECT_EQ(built.getMapAppearMarker() != nullptr, c.map);
        // What is there still charges.
        for (int i = 0; i < 9; ++i) built.update(0.125f);
        // Nine steps are 1.125 s, past the limit of 1 s in the fixture's configuration. The charge
        // therefore does not need the gauge or the buttons in order to fill.
        EXPECT_TRUE(built.isCharged());
    }
}

// The window's script is removed after SetUp, so the fixture's own panel keeps its window and just
// the new one fails. Both ribbon sets stay null, and the calls at the end must cope with that.
TEST_F(HintPanelTest, WithoutItsWindowThePanelStopsBuilding) {
    mFiles.remove("/ui/hint_panel_ui.lua");
    LogCapture log;
    HintPanel bare(&host, &world);
    bare.loadConfig();
    EXPECT_TRUE(log.contains("ERROR: Failed to load hint panel widget!"));
    EXPECT_EQ(bare.getWindow(), nullptr);
    EXPECT_EQ(bare.getSceneRibbons(), nullptr);
    EXPECT_EQ(bare.getSlotRibbons(), nullptr);
    // The commands live in a global manager, so a name left there after a failed load would
    // outlast the panel that registered it.
    for (const char* name : {"hintBtnClicked", "mapBtnClicked", "backBtnClicked"}) {
        EXPECT_EQ(QN::LexBindedFunctionManager::getInstance()->findFunction(name), nullptr) << name;
    }
    // Nothing to draw or to stop; it still runs.
    bare.update(0.125f);
    bare.render();
    bare.onMessage(HOG::GameMessage(HOG::GMT_ACTIVE_VIEW_CHANGED));
}

// The command names need to exist in the global manager just while the window's script is being
// bound. Afterwards the lookup finds nothing, yet a click still reaches the panel, which shows
// that the window holds the bound function itself.
TEST_F(HintPanelTest, ItsCommandsAreGoneOnceItsWindowIsBuiltAndTheWindowKeepsThem) {
    for (const char* name : {"hintBtnClicked", "mapBtnClicked", "backBtnClicked"}) {
        EXPECT_EQ(QN::LexBindedFunctionManager::getInstance()->findFunction(name), nullptr) << name;
    }
    ASSERT_TRUE(panel->getWindow()->isVisible());
    // The map button's click plays the button's "open" marker.
    input(530, 50, true);
    // A click is a press followed by a release at the same point. (530, 50) lies on the map
    // button, which covers x 480 to 580 and y 10 to 90.
    input(530, 50, false);
    frame();
    EXPECT_TRUE(panel->getMapOpenMarker()->isPlaying());
    // The pointer over the window is the interface's, not the view's.
    EXPECT_EQ(input(700, 95), 1);
    // The window ends at y 102, so y 200 is outside it. The point before, (700, 95), is below the
    // hint button's edge at 90 but still inside the window, so it counts as the interface's.
    EXPECT_EQ(input(700, 200), 0);
}

// The charge and the value shown by the gauge are separate numbers. Going up they move together;
// after the charge is spent the shown value lags behind until the two meet.
TEST_F(HintPanelTest, ALimitOfOneSecondChargesInOneSecondAndTheGaugeFollowsAtMostFiveTimesDt) {
    ASSERT_FLOAT_EQ(panel->getChargeLimit(), 1.0f);
    // With a limit of 1 the shown charge is also the fraction of the marker's duration, so the
    // expected animation time is the duration times the charge.
    const float duration = panel->getProgressMarker()->getDuration();
    ASSERT_GT(duration, 0.0f);
    // Seven steps reach 0.875, the last value below the limit, so the button must still be
    // uncharged after each of them.
    for (int i = 1; i <= 7; ++i) {
        panel->update(0.125f);
        EXPECT_FLOAT_EQ(panel->getCharge(), 0.125f * i);
        // Upward the gauge keeps up with the charge.
        EXPECT_FLOAT_EQ(panel->getShownCharge(), 0.125f * i);
        EXPECT_NEAR(progressTime(), duration * 0.125f * i, 1e-5f);
        EXPECT_FALSE(panel->isCharged()) << i;
    }
    panel->update(0.125f);
    EXPECT_TRUE(panel->isCharged());
    EXPECT_TRUE(panel->getButtonOpenMarker()->isPlaying());
    // Full: the charge stays at the limit.
    panel->update(0.125f);
    EXPECT_FLOAT_EQ(panel->getCharge(), 1.0f);
    EXPECT_NEAR(progressTime(), duration, 1e-5f);

    // Spent, the gauge falls back by at most 5 x dt a step while the charge grows again.
    panel->resetCharge();
    EXPECT_FALSE(panel->isCharged());
    EXPECT_TRUE(panel->getButtonCloseMarker()->isPlaying());
    // The charge restarts from 0 and reaches 0.125. The gauge stood at 1 and may fall by 5 x 0.125
    // = 0.625, which leaves it at 0.375.
    panel->update(0.125f);
    EXPECT_FLOAT_EQ(panel->getCharge(), 0.125f);
    EXPECT_FLOAT_EQ(panel->getShownCharge(), 0.375f);
    EXPECT_NEAR(progressTime(), duration * 0.375f, 1e-5f);
    panel->update(0.125f);
    // Another full fall would take the gauge from 0.375 to -0.25, but it stops at the charge,
    // which has grown to 0.25.
    EXPECT_FLOAT_EQ(panel->getShownCharge(), 0.25f);
}

// A limit of 0 means no charging, not an instant charge. After 12.5 s of updates the charge, the
// shown value and the gauge's animation are all still at 0, so the limit must not be used as a
// divisor on the way.
TEST_F(HintPanelTest, ALimitOfZeroNeverCharges) {
    mFiles.add("/config/hint_config.xml", "<root><disableTime v=\"0\"/></root>", "hint_config_xml");
    HintPanel never(&host, &world);
    never.loadConfig();
    for (int i = 0; i < 100; ++i) never.update(0.125f);
    EXPECT_FALSE(never.isCharged());
    EXPECT_FLOAT_EQ(never.getCharge(), 0.0f);
    EXPECT_FLOAT_EQ(never.getShownCharge(), 0.0f);
    EXPECT_FLOAT_EQ(never.getProgressMarker()->getEntry(0).node->getAnimation()->getTime(), 0.0f);
}

// SKIP needs an extension of kind 1 that is in effect. The suspended flag counts only when the
// extension is also suspendable, which is why the plain minigame with suspended 1 still gives
// SKIP.
TEST_F(HintPanelTest, SkipModeFollowsTheTopViewsExtensionAndSetsTheCaption) {
    hinttest::KindExtension minigame(1), hidden(2);
    struct Case {
        const char* what;
        HOG::IViewExtension* extension;
        uint8_t suspendable, suspended;
        bool skip;
    };
    // The order matters: each row that gives SKIP follows one that does not, also when the table
    // is run again for the second message. Every SKIP row is therefore a fresh entry into the
    // mode, and that is what clears the button.
    const Case cases[] = {
        {"no extension", nullptr, 0, 1, false},           {"a minigame", &minigame, 0, 1, true},
        {"a suspended minigame", &minigame, 1, 1, false}, {"a suspendable minigame in effect", &minigame, 1, 0, true},
        {"a hidden-object scene", &hidden, 0, 0, false},
    };
    HOG::View& top = pushView(0);
    for (HOG::GameMessageType type : {HOG::GMT_VIEW_ACTIVATED, HOG::GMT_VIEW_EXTENSION_RESUMED}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            top.setExtension(c.extension);
            if (c.extension != nullptr) {
                c.extension->mSuspendable = c.suspendable;
                c.extension->mSuspended = c.suspended;
            }
            // The button has to be full before the message, or its clearing could not be seen.
            // After a SKIP row this fills on the 3 s limit, 24 steps of the 100 allowed.
            ASSERT_TRUE(charge());
            panel->getSceneRibbons()->launch(V2(700, 50), V2(100, 100));
            send(type);
            EXPECT_EQ(panel->isSkipMode(), c.skip);
            EXPECT_EQ(panel->getSkipModeFlag(), c.skip);
            EXPECT_TRUE(panel->getCaption()->getText() == (c.skip ? u"SKIP" : u"HINT"));
            // Entering SKIP mode clears the button; it charges again on the SKIP limit.
            EXPECT_EQ(panel->isCharged(), !c.skip);
            // The configuration gives 1 s for a hint and 3 s for SKIP. Leaving SKIP keeps the
            // button charged, since the 3 s already gathered are past the shorter limit.
            EXPECT_FLOAT_EQ(panel->getChargeLimit(), c.skip ? 3.0f : 1.0f);
            EXPECT_FALSE(panel->getSceneRibbons()->isActive());
        }
    }
}

// Hard mode comes from the current profile and SKIP from the top view, so the four combinations
// pick four different limits. The panel is not handed the profile system; it finds the current
// profile by itself.
TEST_F(HintPanelTest, HardModeAndSkipModeChooseTheLimit) {
    testfiles::TempDirectory folder;
    // The folder is declared first so that it outlives the profile system that works in it.
    HOG::ProfileSystem profiles(folder.path() + "/");
    hinttest::KindExtension minigame(1);
    HOG::View& top = pushView(0);
    struct Case {
        bool skip, hard;
        float limit;
    };
    for (const Case& c :
         {Case{false, false, 1.0f}, Case{false, true, 2.0f}, Case{true, false, 3.0f}, Case{true, true, 4.0f}}) {
        profiles.getCurrentProfile()->mOptions.hardMode = c.hard ? 1 : 0;
        top.setExtension(c.skip ? &minigame : nullptr);
        // The extension was changed behind the panel's back, so it needs a message to look at the
        // top view again.
        send(HOG::GMT_VIEW_ACTIVATED);
        EXPECT_FLOAT_EQ(panel->getChargeLimit(), c.limit) << c.skip << c.hard;
    }
}

// The result counts the points found: 0 for no hint and 1 for a point in the scene. Trigger
// centres are used as they are, without adding the view's position, so the action at (300, 200) is
// aimed at exactly there.
TEST_F(HintPanelTest, EachKindOfHintAimsAtItsPointAndOnlyAnActionSpendsTheCharge) {
    HOG::View& top = pushView(1, V2(100.0f, 80.0f), V2(500.0f, 300.0f));
    auto& action = addTrigger<viewfixture::PlainTrigger>(top, 5, V2(300.0f, 200.0f), V2(40.0f, 40.0f));
    // The passage with id 0 is aimed at by its upper edge, not its centre: 560 - 60 / 2 = 530. The
    // door with id 2 is aimed at by its centre.
    auto& back = addTrigger<HOG::TransitionTrigger>(top, 0, V2(400.0f, 560.0f), V2(600.0f, 60.0f));
    auto& door = addTrigger<HOG::TransitionTrigger>(top, 2, V2(700.0f, 300.0f), V2(100.0f, 200.0f));
    struct Case {
        const char* what;
        HOG::HintType type;
        HOG::IBaseAreaTrigger* trigger;
        HOG::IBaseAreaTrigger* entrance;
        int result;
        V2 point;
        bool spends;
    };
    // Leaving the close-up ignores the passage's own place. The view's upper right corner is (100
    // + 500, 80) = (600, 80), and the point lies 24 to the right of it and 33 below, at (624,
    // 113).
    const Case cases[] = {
        {"an action here", HOG::HT_DO_ACTION, &action, nullptr, 1, V2(300.0f, 200.0f), true},
        {"the way back", HOG::HT_CHANGE_LOCATION, &action, &back, 1, V2(400.0f, 530.0f), false},
        {"another passage", HOG::HT_CHANGE_LOCATION, &action, &door, 1, V2(700.0f, 300.0f), false},
        {"out of the close-up", HOG::HT_CLOSE_CLOSEUP, &action, &back, 1, V2(624.0f, 113.0f), false},
        {"nothing", HOG::HT_HINT_NOT_AVAIL, &action, nullptr, 0, V2(-1.0f, -1.0f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // After the action has spent the charge this fills it again; in the later rows it is still
        // full and the call returns at once.
        ASSERT_TRUE(charge());
        HintInfo info;
        info.type = c.type;
        info.trigger = c.trigger;
        info.entranceTrigger = c.entrance;
        // Both points start at (-1, -1), so a point the panel does not write can be told from one
        // it does. The slot point must stay that way in each row, as none of these triggers needs
        // an item.
        V2 slot(-1.0f, -1.0f), point(-1.0f, -1.0f);
        EXPECT_EQ(panel->aimAtTarget(slot, info, point), c.result);
        EXPECT_EQ(point, c.point);
        EXPECT_EQ(slot, V2(-1.0f, -1.0f));
        EXPECT_EQ(panel->getSlotIndex(), -1);
        EXPECT_EQ(panel->isCharged(), !c.spends);
        if (c.spends) {
            EXPECT_FLOAT_EQ(panel->getCharge(), 0.0f);
            EXPECT_TRUE(panel->getButtonCloseMarker()->isPlaying());
        }
    }
}

// The hint lengthens the inventory panel's disappear time and has to give the old value back when
// it ends, so the old value is saved at the first hint.
TEST_F(HintPanelTest, AHintNeedingAnItemHoldsTheInventoryPanelInUntilTheHintEnds) {
    HOG::View& top = pushView(0);
    HOG::TriggerDescription needsKey;
    needsKey.itemTriggerApplicableItemName = "key";
    auto& box = addTrigger<HOG::ItemTrigger>(top, 3, V2(300.0f, 200.0f), V2(40.0f, 40.0f), needsKey);
    HOG::InventoryPanelUI* inventory = hud->getInventoryPanel();
    inventory->setDisappearTime(3.0f);
    HintInfo info;
    info.type = HOG::HT_DO_ACTION;
    info.trigger = &box;
    V2 slot, point;
    // The list has no slot for it: the scene point only.
    EXPECT_EQ(panel->aimAtTarget(slot, info, point), 1);
    EXPECT_TRUE(inventory->isShown());
    EXPECT_FLOAT_EQ(inventory->getDisappearTime(), HintPanel::kPanelHoldTime);
    // A second hint keeps the panel's own time to come back to.
    EXPECT_EQ(panel->aimAtTarget(slot, info, point), 1);
    send(HOG::GMT_ACTIVE_VIEW_CHANGED);
    // Had the second hint saved the time in force at that moment, this would give back
    // kPanelHoldTime instead of 3.
    EXPECT_FLOAT_EQ(inventory->getDisappearTime(), 3.0f);
}

// The box names object 2, which is the id of the other trigger in the same view. The result is 2
// because there are two points: the box in the scene and the object that has to be brought to it.
TEST_F(HintPanelTest, AHintNeedingAnObjectSendsTheSlotRibbonsToThatObject) {
    HOG::View& top = pushView(0, V2(0.0f, 0.0f));
    addTrigger<viewfixture::PlainTrigger>(top, 2, V2(620.0f, 150.0f), V2(120.0f, 100.0f));
    HOG::TriggerDescription needsObject;
    needsObject.itemTriggerApplicableObjectID = 2;
    auto& box = addTrigger<HOG::ItemTrigger>(top, 3, V2(700.0f, 300.0f), V2(140.0f, 100.0f), needsObject);
    HintInfo info;
    info.type = HOG::HT_DO_ACTION;
    info.trigger = &box;
    V2 slot, point;
    EXPECT_EQ(panel->aimAtTarget(slot, info, point), 2);
    EXPECT_EQ(point, V2(700.0f, 300.0f));
    EXPECT_EQ(slot, V2(620.0f, 150.0f));
    // No slot of the list is the target: its trails stay undrawn.
    EXPECT_FALSE(panel->isSlotTarget());
}

// Both sets must react alike to each message. The last two rows show that a message has to be one
// of the stopping kinds, and that the panel does not simply stop on anything.
TEST_F(HintPanelTest, TheMessagesOfAChangedSceneStopTheRibbons) {
    struct Case {
        HOG::GameMessageType type;
        bool stops;
    };
    const Case cases[] = {
        {HOG::GMT_ITEM_ADDED, true},          {HOG::GMT_SHOW_NOTEBOOK_RECORD, true},
        {HOG::GMT_NOTEBOOK_OPENED, true},     {HOG::GMT_TRANSITION_TRIGGER_DONE, true},
        {HOG::GMT_ACTIVE_VIEW_CHANGED, true}, {HOG::GMT_VIEW_EXTENSION_RESUMED, true},
        {HOG::GMT_MAP_OPENED, true},          {HOG::GMT_VIEW_ACTIVATED, true},
        {HOG::GMT_MAP_CLOSED, false},         {HOG::GMT_ITEM_TO_PANEL, false},
    };
    for (const Case& c : cases) {
        // The sets are launched anew for each row, because the row before has usually stopped
        // them.
        for (HOG::HintRibbons* ribbons : {panel->getSceneRibbons(), panel->getSlotRibbons()}) {
            ribbons->launch(V2(700.0f, 50.0f), V2(100.0f, 100.0f));
        }
        send(c.type);
        EXPECT_EQ(panel->getSceneRibbons()->isActive(), !c.stops) << c.type;
        EXPECT_EQ(panel->getSlotRibbons()->isActive(), !c.stops) << c.type;
    }
}

TEST_F(HintPanelTest, TheMapButtonHidesUntilTheStoryEnablesItAndThenOpensTheMap) {
    // No profile flag: hidden from the start.
    EXPECT_FALSE(panel->getMapAppearMarker()->isPlaying());
    {
        // The hiding marker is reached through the node that the "appear" marker plays on, as both
        // belong to the map button's controller.
        SG::Marker* hide = panel->getMapAppearMarker()->getEntry(0).node->getMarker("force_hide");
        EXPECT_TRUE(hide->isPlaying());
    }
    // The profile system is created only now, after the fixture's panel was built. That panel
    // therefore had no flag to read and started hidden.
    testfiles::TempDirectory folder;
    HOG::ProfileSystem profiles(folder.path() + "/");
    panel->showMapButton();
    EXPECT_EQ(profiles.getCurrentProfile()->mOptions.locationsMapButtonEnabled, 1);
    EXPECT_TRUE(panel->getMapAppearMarker()->isPlaying());
    // The end of its appearing opens the map.
    EXPECT_FALSE(panel->getMapOpenMarker()->isPlaying());
    // The end of the marker is reported by hand, which saves playing its frames. The panel tells
    // by the marker it is given that the map should open.
    panel->onMarkerFinished(panel->getMapAppearMarker());
    EXPECT_TRUE(panel->getMapOpenMarker()->isPlaying());
    send(HOG::GMT_MAP_CLOSED);
    EXPECT_TRUE(panel->getMapCloseMarker()->isPlaying());
    // With the flag set a new panel shows the button at once.
    HintPanel again(&host, &world);
    // The profile system is still alive here and its flag was set by showMapButton, so this load
    // finds it and leaves the hiding marker unplayed.
    again.loadConfig();
    EXPECT_FALSE(again.getMapAppearMarker()->getEntry(0).node->getMarker("force_hide")->isPlaying());
}

// The panel does not handle going back itself but passes it to its host. With a top view of type 0
// the host must record one transition and nothing else.
TEST_F(HintPanelTest, TheBackButtonIsTheInterfacesBack) {
    host.top.type = 0;
    panel->backBtnClicked();
    EXPECT_EQ(host.calls, std::vector<std::string>({"transition"}));
}

}  // namespace
