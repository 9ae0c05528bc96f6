// The in-game interface over a real UI manager and small HUD scripts: the order in which its
// screens are offered the input, Escape, the item-added window with its messages and busy
// share, the back button, the menu button's guards and the stacking order of its drawing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../engine/src/ui/ui_fixture.h"
#include "game.h"
#include "ingame_ui/in_game_ui.h"
#include "inventory.h"
#include "inventory_item_factory.h"
#include "message_recorder.h"
#include "ui/ui_sprite.h"

namespace {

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
    std::vector<std::string> calls;
};

// Records what the interface asks of its screens; each answers as the test sets.
class FakeScreens : public InGameScreens {
public:
    explicit FakeScreens(std::vector<std::string>& log, const QN::UIWidget* hud) : mLog(log), mHud(hud) {}
    void render(Layer layer) override {
        static const char* const names[] = {"notebook", "map", "loading", "top particle", "ribbons", "totems", "menu"};
        mLog.push_back(std::string(names[layer]) + (mHud != nullptr && mHud->isDrawn() ? " (hud drawn)" : ""));
    }
    int processNotebookInput(const HOG::InputSnapshot&) override { return offered("notebook", notebookTakes); }
    int processMapInput(const HOG::InputSnapshot&) override { return offered("map", mapTakes); }
    bool hitsHintWindow(const QN::Vector2<float>&) override { return offered("hint", hintTakes) != 0; }
    bool isNotebookOpen() const override { return notebookOpen; }
    void setNotebookOpened(bool opened) override { mLog.push_back(opened ? "open notebook" : "close notebook"); }
    void closeNotebook() override { mLog.push_back("close notebook"); }
    bool isMapShown() const override { return mapShown; }
    void closeMap() override { mLog.push_back("close map"); }
    bool hasMenu() const override { return menuExists; }
    bool isMenuShown() const override { return menuShown; }
    void showMenu() override { mLog.push_back("show menu"); }
    void hideMenu() override { mLog.push_back("hide menu"); }
    std::string getAmuletsLocation() const override { return "progressamulets"; }

    bool notebookTakes = false, mapTakes = false, hintTakes = false;
    bool notebookOpen = false, mapShown = false, menuExists = true, menuShown = false;

private:
    int offered(const char* name, bool takes) {
        mLog.push_back(name);
        return takes ? 1 : 0;
    }
    std::vector<std::string>& mLog;
    const QN::UIWidget* mHud;
};

using Recorder = testsupport::SeenMessages;

// The HUD with a back button; the item-added window 400 x 300 at (200, 100) with its image
// at (200, 120) inside it and a close button.
class InGameUITest : public uitest::UITest {
protected:
    void SetUp() override {
        uitest::UITest::SetUp();
        // Shown and hidden through states, as the game's windows are.
        const std::string looks =
            "local function looks(id) return {"
            " { id = 'onIdle', propertyChanges = { { target = id, property = 'transparency', value = 1, duration = 0 } "
            "} },"
            " { id = 'onHide', propertyChanges = { { target = id, property = 'transparency', value = 0, duration = 0 } "
            "} } }"
            " end\n";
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

    FakeHost host;
    HOG::GameMessageDispatcher dispatcher;
    Recorder recorder;
    std::vector<std::string> log;
    std::unique_ptr<InGameUI> hud;
    FakeScreens* screens = nullptr;
};

TEST_F(InGameUITest, ScreensAreOfferedTheInputInOrderUntilOneTakesIt) {
    struct Case {
        const char* what;
        bool notebook, map, hint;
        uint8_t menuOpen, locked;
        int result;
        std::vector<std::string> offered;
    };
    const Case cases[] = {
        {"nobody takes it", false, false, false, 0, 0, 0, {"notebook", "map", "hint"}},
        {"the notebook", true, true, true, 0, 0, 1, {"notebook"}},
        {"the map", false, true, true, 0, 0, 1, {"notebook", "map"}},
        {"the hint window's area", false, false, true, 0, 0, 1, {"notebook", "map", "hint"}},
        {"the menu is open", true, true, true, 1, 0, 0, {}},
        {"the input is locked", true, true, true, 0, 1, 0, {}},
    };
    for (const Case& c : cases) {
        log.clear();
        screens->notebookTakes = c.notebook;
        screens->mapTakes = c.map;
        screens->hintTakes = c.hint;
        dispatcher.dispatchMessage(
            GameMessage(c.menuOpen != 0 ? HOG::GMT_INGAME_MENU_OPENED : HOG::GMT_INGAME_MENU_CLOSED));
        hud->setInputLocked(c.locked != 0);
        hud->setCursorWish(5);
        EXPECT_EQ(input(400, 300), c.result) << c.what;
        EXPECT_EQ(log, c.offered) << c.what;
        // A screen that took the input wants the plain cursor.
        EXPECT_EQ(hud->getCursorWish(), c.result != 0 ? 0 : 5) << c.what;
    }
}

TEST_F(InGameUITest, EscapeActsWhenReleasedAndAlsoWhileTheInputIsBlocked) {
    struct Case {
        const char* what;
        bool menuShown;
        bool locked;
        std::vector<std::string> acts;
    };
    const Case cases[] = {
        {"the menu opens", false, false, {"show menu"}},
        {"the menu opens over a locked HUD", false, true, {"show menu"}},
        {"a shown menu hides", true, false, {"hide menu"}},
    };
    for (const Case& c : cases) {
        host.busy = 0;
        screens->menuShown = c.menuShown;
        hud->setInputLocked(c.locked);
        log.clear();
        input(400, 300, false, {HOG::InGameUI::kEscapeKey});
        EXPECT_TRUE(log.empty() || log.back() != c.acts.back()) << c.what << ": acted on the press";
        log.clear();
        input(400, 300);
        std::vector<std::string> acts;
        for (const std::string& entry : log) {
            if (entry.find("menu") != std::string::npos) acts.push_back(entry);
        }
        EXPECT_EQ(acts, c.acts) << c.what;
    }
}

TEST_F(InGameUITest, ItemAddedWindowHoldsTheGameAndSendsTheItemOnWhenClosed) {
    HOG::InventoryItem* key = host.carry("key");
    addItem("key");
    ASSERT_NE(hud->getItemAddedWindow(), nullptr);
    EXPECT_TRUE(hud->getItemAddedWindow()->isVisible());
    EXPECT_TRUE(hud->isItemWindowShown());
    EXPECT_EQ(hud->getKeptItem(), key);
    EXPECT_EQ(host.busy, HOG::Game::kBusyItemWindow);
    // The panel is shown and stays: both told with the HUD as the sender, while the item's
    // own message is still on its way.
    ASSERT_EQ(recorder.types(),
              std::vector<int>({HOG::GMT_SHOW_INVENTORY_PANEL, HOG::GMT_DISABLE_INVENTORY_PANEL, HOG::GMT_ITEM_ADDED}));
    EXPECT_EQ(recorder.seen[0].flag, 1);
    EXPECT_EQ(recorder.seen[0].sender, hud.get());
    EXPECT_EQ(recorder.seen[1].sender, hud.get());

    // A press inside the window leaves it up; one outside closes it.
    recorder.seen.clear();
    input(300, 200, true);
    input(300, 200, false);
    EXPECT_TRUE(hud->isItemWindowShown());
    EXPECT_TRUE(recorder.seen.empty());
    input(50, 50, true);
    EXPECT_FALSE(hud->isItemWindowShown());
    EXPECT_FALSE(hud->getItemAddedWindow()->isVisible());
    EXPECT_EQ(host.busy, 0);
    ASSERT_EQ(recorder.types(), std::vector<int>({HOG::GMT_ITEM_TO_PANEL}));
    EXPECT_EQ(recorder.seen[0].object, key);
    // It flies from the image's place on the screen.
    EXPECT_FLOAT_EQ(recorder.seen[0].x, 400.0f);
    EXPECT_FLOAT_EQ(recorder.seen[0].y, 220.0f);
    EXPECT_EQ(hud->getKeptItem(), nullptr);
}

TEST_F(InGameUITest, TwoItemsAddedAtOnceBothReachThePanelInTurn) {
    HOG::InventoryItem* key = host.carry("key");
    HOG::InventoryItem* can = host.carry("oil_can");
    addItem("key");
    addItem("oil_can");
    EXPECT_EQ(hud->getKeptItem(), key);
    EXPECT_EQ(hud->getWaitingItemCount(), 1u);
    recorder.seen.clear();
    hud->closeItemAddedWindow();
    // The first flew; the second is up and the game stays held.
    ASSERT_FALSE(recorder.seen.empty());
    EXPECT_EQ(recorder.seen[0].type, HOG::GMT_ITEM_TO_PANEL);
    EXPECT_EQ(recorder.seen[0].object, key);
    EXPECT_EQ(hud->getKeptItem(), can);
    EXPECT_TRUE(hud->isItemWindowShown());
    EXPECT_EQ(host.busy, HOG::Game::kBusyItemWindow);
    recorder.seen.clear();
    hud->closeItemAddedWindow();
    ASSERT_EQ(recorder.types(), std::vector<int>({HOG::GMT_ITEM_TO_PANEL}));
    EXPECT_EQ(recorder.seen[0].object, can);
    EXPECT_EQ(host.busy, 0);
    EXPECT_FALSE(hud->isItemWindowShown());
}

TEST_F(InGameUITest, ClosingTheItemWindowLeavesTheMenusBusyShare) {
    host.carry("key");
    host.setBusy(HOG::Game::kBusyMenu, true);
    addItem("key");
    hud->closeItemAddedWindow();
    EXPECT_EQ(host.busy, HOG::Game::kBusyMenu);
}

TEST_F(InGameUITest, MenuMessagesBlockTheScreensAndTheAmuletsLocationEndsTheLock) {
    dispatcher.dispatchMessage(GameMessage(HOG::GMT_INGAME_MENU_OPENED));
    EXPECT_TRUE(hud->isMenuOpen());
    dispatcher.dispatchMessage(GameMessage(HOG::GMT_INGAME_MENU_CLOSED));
    EXPECT_FALSE(hud->isMenuOpen());

    hud->setInputLocked(true);
    dispatcher.dispatchMessage(GameMessage(HOG::GMT_VIEW_DEACTIVATED));
    EXPECT_TRUE(hud->isInputLocked());
    host.top.name = "progressamulets";
    dispatcher.dispatchMessage(GameMessage(HOG::GMT_VIEW_DEACTIVATED));
    EXPECT_FALSE(hud->isInputLocked());
}

TEST_F(InGameUITest, BackButtonTakesTheFirstCaseThatApplies) {
    struct Case {
        const char* what;
        bool exists, notebook, map;
        const char* name;
        int32_t type;
        bool closes;
        int32_t lock;
        std::vector<std::string> acts;
    };
    const Case cases[] = {
        {"no view", false, true, true, "town", 0, false, 0, {}},
        {"the notebook is open", true, true, true, "town", 0, false, 0, {"close notebook"}},
        {"the map is shown", true, false, true, "town", 0, false, 0, {"close map"}},
        {"the amulets", true, false, false, "progressamulets", 1, false, 0, {"close view"}},
        {"a close-up that closes", true, false, false, "desk", 1, true, 0, {"drop", "close view"}},
        {"a close-up that does not", true, false, false, "safe", 1, false, 0, {}},
        {"a close-up while changes are locked", true, false, false, "desk", 1, true, 1, {}},
        {"a location", true, false, false, "town", 0, false, 0, {"transition"}},
    };
    for (const Case& c : cases) {
        log.clear();
        host.calls.clear();
        host.top.exists = c.exists;
        host.top.name = c.name;
        host.top.type = c.type;
        host.top.closesOnOutsideClick = c.closes;
        host.viewLock = c.lock;
        screens->notebookOpen = c.notebook;
        screens->mapShown = c.map;
        hud->goBackwardButtonClicked();
        std::vector<std::string> acts = log;
        acts.insert(acts.end(), host.calls.begin(), host.calls.end());
        EXPECT_EQ(acts, c.acts) << c.what;
    }
}

TEST_F(InGameUITest, MenuOpensOnlyOverAnActiveViewWithTheGameFree) {
    struct Case {
        const char* what;
        bool exists, active, busy, timer, menu;
        bool opens;
    };
    const Case cases[] = {
        {"free", true, true, false, false, true, true},
        {"no view", false, true, false, false, true, false},
        {"still activating", true, false, false, false, true, false},
        {"busy", true, true, true, false, true, false},
        {"lock timer running", true, true, false, true, true, false},
        // Without the menu nothing may hold the game.
        {"no menu yet", true, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        log.clear();
        recorder.seen.clear();
        host.top.exists = c.exists;
        host.top.active = c.active;
        host.busy = c.busy ? HOG::Game::kBusyBriefWindow : 0;
        host.lockTimer = c.timer;
        host.viewLock = 0;
        screens->menuExists = c.menu;
        hud->menuClicked();
        EXPECT_EQ(log, c.opens ? std::vector<std::string>({"show menu"}) : std::vector<std::string>()) << c.what;
        EXPECT_EQ(recorder.types(), c.opens ? std::vector<int>({HOG::GMT_INGAME_MENU_OPENED}) : std::vector<int>())
            << c.what;
        EXPECT_EQ(hud->isMenuOpen(), c.opens) << c.what;
        EXPECT_EQ(host.viewLock, c.opens ? 1 : 0) << c.what;
        EXPECT_EQ((host.busy & HOG::Game::kBusyMenu) != 0, c.opens) << c.what;
        dispatcher.dispatchMessage(GameMessage(HOG::GMT_INGAME_MENU_CLOSED));
    }
}

TEST_F(InGameUITest, DrawsItsScreensInTheirStackingOrderAroundTheHud) {
    hud->getWindow()->showForcibly();
    hud->render();
    EXPECT_EQ(log, std::vector<std::string>({"notebook", "map", "loading", "top particle (hud drawn)",
                                             "ribbons (hud drawn)", "totems (hud drawn)", "menu (hud drawn)"}));
    // The manager's own drawing ends the frame and clears the marks.
    EXPECT_FALSE(hud->getWindow()->isDrawn());
}

TEST_F(InGameUITest, ItsCommandsServeOnlyItsOwnWindows) {
    // Registered while its windows were built, gone afterwards.
    for (const char* name : {"closeItemAddedWindow", "notebookPushed", "hintClicked", "menuClicked",
                             "goBackwardButtonClicked", "casketClicked"}) {
        EXPECT_EQ(QN::LexBindedFunctionManager::getInstance()->findFunction(name), nullptr) << name;
    }
    // The back button's click still reaches the interface.
    host.top.type = 0;
    QN::UIWidget* window = hud->getWindow();
    window->showForcibly();
    input(60, 550, true);
    input(60, 550, false);
    frame();
    EXPECT_EQ(host.calls, std::vector<std::string>({"transition"}));
}

}  // namespace
