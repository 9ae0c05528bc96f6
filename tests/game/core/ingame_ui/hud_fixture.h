// The in-game interface over a real UI manager and small HUD scripts, with a host and
// screens that record what the interface asks of them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../../../engine/src/ui/ui_fixture.h"
#include "foundation/engine_allocators.h"
#include "game.h"
#include "ingame_ui/in_game_ui.h"
#include "inventory.h"
#include "inventory_item_factory.h"
#include "message_recorder.h"

namespace hudtest {

using HOG::GameMessage;
using HOG::InGameScreens;
using HOG::InGameUI;

class FakeHost : public HOG::InGameUIHost {
public:
    FakeHost() : inventory(&definitions) {}
    TopView getTopView() override { return top; }
    bool isBusy() const override { return busy != 0 || lockTimer; }
    bool isLockTimerRunning() const override { return lockTimer; }
    int32_t getViewChangeLock() const override { return viewLock; }
    void raiseViewChangeLock() override { ++viewLock; }
    void lowerViewChangeLock() override {
        if (viewLock > 0) --viewLock;
    }
    bool requestOpenView(const char* name) override {
        calls.push_back(std::string("open ") + name);
        return acceptsViews;
    }
    void setBusy(uint8_t owner, bool on) override {
        busy = static_cast<uint8_t>(on ? (busy | owner) : (busy & ~owner));
    }
    void closeActiveView() override { calls.push_back("close view"); }
    void dropHeldThings() override { calls.push_back("drop"); }
    void performBackTransition() override { calls.push_back("transition"); }
    HOG::Inventory* getInventory() override { return &inventory; }
    QN::FastSprite* getItemSprite(const HOG::InventoryItem*) override { return nullptr; }

    HOG::InventoryItem* carry(const char* name) {
        HOG::InventoryItem* item = definitions.allocItem();
        std::snprintf(item->name, sizeof(item->name), "%s", name);
        inventory.addItemAsSingleObject(item);
        return item;
    }

    HOG::InventoryItemFactory definitions;
    HOG::Inventory inventory;
    TopView top;
    uint8_t busy = 0;
    bool lockTimer = false;
    int32_t viewLock = 0;
    bool acceptsViews = true;
    std::vector<std::string> calls;
};

// Records what the interface asks of its screens; each answers as the test sets.
class FakeScreens : public InGameScreens {
public:
    explicit FakeScreens(std::vector<std::string>& log, const QN::UIWidget* hud) : mLog(log), mHud(hud) {}
    void render(Layer layer) override {
        static const char* const names[] = {"notebook", "map", "loading", "top particle"};
        mLog.push_back(std::string(names[layer]) + (mHud != nullptr && mHud->isDrawn() ? " (hud drawn)" : ""));
    }
    int processNotebookInput(const HOG::InputSnapshot&) override { return offered("notebook", notebookTakes); }
    int processMapInput(const HOG::InputSnapshot&) override { return offered("map", mapTakes); }
    bool isNotebookOpen() const override { return notebookOpen; }
    void setNotebookOpened(bool opened) override { mLog.push_back(opened ? "open notebook" : "close notebook"); }
    void closeNotebook() override { mLog.push_back("close notebook"); }
    bool isMapShown() const override { return mapShown; }
    void closeMap() override { mLog.push_back("close map"); }

    bool notebookTakes = false, mapTakes = false;
    bool notebookOpen = false, mapShown = false;

private:
    int offered(const char* name, bool takes) {
        mLog.push_back(name);
        return takes ? 1 : 0;
    }
    std::vector<std::string>& mLog;
    const QN::UIWidget* mHud;
};

using Recorder = testsupport::SeenMessages;

// The in-game menu's configuration, with the given menu script.
inline std::string menuConfig(const std::string& script) {
    return "<root><MainMenuConfig><UIInGameMenuFile v=\"" + script +
           "\"/><UIInGameMenuTable v=\"InGameMenu\"/><UIOptionsFile v=\"ingame_options_ui\"/>"
           "<UIOptionsTable v=\"OptionsWindow\"/></MainMenuConfig></root>";
}

// The casket's configuration: its location, animations (markers of its node) and totem
// scenes, one of which the totems scene lacks.
inline const char* amuletsConfig() {
    return "<root><location v=\"progressamulets\"/><openingAnim v=\"openingAnim\"/>"
           "<closingAnim v=\"closingAnim\"/><appearingAnim v=\"appearingAnim\"/>"
           "<disappearingAnim v=\"disappearingAnim\"/><getAmuletsScenes><v0 v=\"totem_a\"/><v1 v=\"totem_b\"/>"
           "<v2 v=\"no_such_totem\"/></getAmuletsScenes></root>";
}

// The Lua function looks(id) of the scripts: shown and hidden through states at once, as
// the game's windows are.
inline std::string looksScript() {
    return "local function looks(id) return {"
           " { id = 'onIdle', propertyChanges = { { target = id, property = 'transparency', value = 1, duration = 0 } "
           "} },"
           " { id = 'onHide', propertyChanges = { { target = id, property = 'transparency', value = 0, duration = 0 } "
           "} } }"
           " end\n";
}

// A plain node of a scene file, with its children.
inline std::string sceneGroup(const std::string& name, const std::string& children = "") {
    return "<Object type=\"Group\" name=\"" + name +
           "\"><Parameters X=\"0\" Y=\"0\" Z=\"0\" scaleX=\"1\" scaleY=\"1\" R=\"1\" G=\"1\" B=\"1\" "
           "A=\"1\" Enable=\"1\"/>" +
           (children.empty() ? "" : "<Childs>" + children + "</Childs>") + "</Object>";
}

// The HUD with a back button; the item-added window 400 x 300 at (200, 100) with its image
// at (200, 120) inside it and a close button; the casket's configuration and totems; the
// hint panel's window over (1200, 0)..(1366, 100); the pause menu with Resume at (100, 100),
// Options at (100, 200) and Main menu at (100, 300), each 100 x 40.
class InGameUITest : public uitest::UITest {
protected:
    void SetUp() override {
        uitest::UITest::SetUp();
        mAllocators.createAllocators();
        const std::string looks = looksScript();
        addScript("ingame_ui",
                  looks +
                      "InGame = { id = 'ingame_ui', class = 'UIWidget', modal = false, states = looks('ingame_ui'), "
                      "childs = {"
                      " { id = 'back_btn', class = 'UIButton', position = { 10, 500 }, states = looks('back_btn'),"
                      "   childs = { { id = 'back_bg', class = 'UISprite', size = { 100, 100 } } },"
                      "   events = { { element = 'back_btn', slot = 'clicked', command = 'goBackwardButtonClicked' } } "
                      "} } }");
        addScript("item_added_window_ui",
                  looks +
                      "ItemAddedWindow = { id = 'item_added_window_ui', class = 'UIWidget', position = { 200, 100 },"
                      " customClientRect = { 0, 0, 400, 300 }, states = looks('item_added_window_ui'), childs = {"
                      " { id = 'image', class = 'UISprite', position = { 200, 120 } } } }");
        addScript("hint_panel_ui", looks + hintPanelScript);
        addScript("ingame_menu_ui",
                  looks +
                      "local function button(id, y, command) return { id = id, class = 'UIButton', position = { "
                      "100, y }, states = looks(id), childs = { { id = id .. '_bg', class = 'UISprite', size = { "
                      "100, 40 } } }, events = { { element = id, slot = 'clicked', command = command } } } end\n"
                      "InGameMenu = { id = 'ingame_menu', class = 'UIWidget', customClientRect = { 0, 0, 800, 600 },"
                      " states = looks('ingame_menu'), childs = { button('resume', 100, 'hideWindow'),"
                      " button('options', 200, 'showOptions'), button('main_menu', 300, 'exitGame') } }");
        // The menu's options window and its difficulty window, without scenes: they load as
        // windows and stay unloaded as screens.
        addScript("ingame_options_ui", "OptionsWindow = { id = 'ingame_options', class = 'UIWidget' }");
        addScript("ingame_diff_ui", "selectdif_window = { id = 'ingame_diff', class = 'UIWidget' }");
        mFiles.add("/config/ingame_menu_config.xml", menuConfig(menuScript), "ingame_menu_config");
        mFiles.add("/config/amulets_button_config.xml", amuletsConfig(), "amulets_button_config_xml");
        mFiles.add("/scenes/window_totems.xml",
                   "<Scene>" +
                       sceneGroup("root_group", sceneGroup("totems", sceneGroup("totem_a") + sceneGroup("totem_b"))) +
                       "</Scene>",
                   "window_totems_xml");
        useScriptedInput();
        hud = std::make_unique<InGameUI>(host);
        auto owned = std::make_unique<FakeScreens>(log, hud->getWindow());
        screens = owned.get();
        hud->setScreens(std::move(owned));
        dispatcher.addListener(hud.get());
        dispatcher.addListener(&recorder);
        host.top.exists = true;
        host.top.active = true;
        host.top.name = "town";
    }
    void TearDown() override {
        hud.reset();
        uitest::UITest::TearDown();
    }
    // One frame with the pointer at (x, y), the left button and keys as given, then the
    // interface's input.
    int input(int x, int y, bool down = false, std::vector<int> keys = {}) {
        mSource.frame.x = x;
        mSource.frame.y = y;
        mSource.frame.button0 = down;
        mSource.frame.keys = keys;
        frame();
        const uint8_t buttons[6] = {0, 0, 0, 0, 0, 0};
        const uint8_t none[3] = {0, 0, 0};
        return hud->processInput(HOG::InputSnapshot::make(x, y, x, y, buttons, none));
    }
    void addItem(const char* name) { dispatcher.dispatchMessage(GameMessage::withText(HOG::GMT_ITEM_ADDED, name)); }

    // The blocks of the configuration and scene readers; outlive the HUD.
    QN::EngineAllocators mAllocators;
    // The script the menu's configuration names; set before SetUp.
    std::string menuScript = "ingame_menu_ui";
    // The hint panel's window (the script may use looks(id)); set before SetUp.
    std::string hintPanelScript =
        "HintPanel = { id = 'hint_panel_ui', class = 'UIWidget', modal = false,"
        " customClientRect = { 1200, 0, 1366, 100 }, states = looks('hint_panel_ui') }";
    FakeHost host;
    HOG::GameMessageDispatcher dispatcher;
    Recorder recorder;
    std::vector<std::string> log;
    std::unique_ptr<InGameUI> hud;
    FakeScreens* screens = nullptr;
};

}  // namespace hudtest
