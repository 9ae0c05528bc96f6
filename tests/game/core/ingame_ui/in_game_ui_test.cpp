// The in-game interface over a real UI manager and small HUD scripts: the order in which its
// screens are offered the input, Escape, the item-added window with its messages and busy
// share, the back button, the menu button's guards and the stacking order of its drawing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hud_fixture.h"
#include "ingame_ui/hint_panel.h"
#include "ingame_ui/in_game_menu.h"
#include "ui/ui_sprite.h"

namespace {

using HOG::GameMessage;
using HOG::InGameUI;
using hudtest::InGameUITest;

// Every row runs on the same HUD, so each one sets all the state it depends on. FakeScreens logs a
// screen's name whenever it is asked, whether or not it takes the input, so the log shows how far
// the offer travelled and the result shows whether something took it.
TEST_F(InGameUITest, ScreensAreOfferedTheInputInOrderUntilOneTakesIt) {
    struct Case {
        const char* what;
        bool notebook, map;
        int x, y;
        bool hudShown;
        uint8_t menuOpen, locked;
        int result;
        std::vector<std::string> offered;
    };
    // The hint window covers x 1200 to 1366 and y 0 to 100, so (1250, 50) lies in it and (400,
    // 300) does not. The notebook and map rows also point there; their result would be 1 either
    // way, and the log tells who was asked. The last two rows combine willing screens with that
    // point and still expect 0 and an empty log.
    const Case cases[] = {
        {"nobody takes it", false, false, 400, 300, true, 0, 0, 0, {"notebook", "map"}},
        {"the notebook", true, true, 1250, 50, true, 0, 0, 1, {"notebook"}},
        {"the map", false, true, 1250, 50, true, 0, 0, 1, {"notebook", "map"}},
        {"the hint window's area", false, false, 1250, 50, true, 0, 0, 1, {"notebook", "map"}},
        {"the hint window hidden with the HUD", false, false, 1250, 50, false, 0, 0, 0, {"notebook", "map"}},
        {"the menu is open", true, true, 1250, 50, true, 1, 0, 0, {}},
        {"the input is locked", true, true, 1250, 50, true, 0, 1, 0, {}},
    };
    // Without a loaded hint window the row that hides it would pass for the wrong reason.
    ASSERT_NE(hud->getHintPanel()->getWindow(), nullptr);
    for (const Case& c : cases) {
        log.clear();
        screens->notebookTakes = c.notebook;
        screens->mapTakes = c.map;
        hud->setVisible(c.hudShown);
        // The closed message matters as much as the opened one: it clears the flag left by the
        // menu row, so that in the next row the input lock alone does the blocking.
        dispatcher.dispatchMessage(
            GameMessage(c.menuOpen != 0 ? HOG::GMT_INGAME_MENU_OPENED : HOG::GMT_INGAME_MENU_CLOSED));
        hud->setInputLocked(c.locked != 0);
        // Any value other than 0 works here; it lets a wish that was reset be told from one left
        // untouched.
        hud->setCursorWish(5);
        EXPECT_EQ(input(c.x, c.y), c.result) << c.what;
        EXPECT_EQ(log, c.offered) << c.what;
        // A screen that took the input wants the plain cursor.
        EXPECT_EQ(hud->getCursorWish(), c.result != 0 ? 0 : 5) << c.what;
    }
}

// Each row plays two frames, one with the key down and one without it, and checks the menu after
// both. The menu is the real one, so the host's lock and busy share are checked along with its
// visibility.
TEST_F(InGameUITest, EscapeActsWhenReleasedAndAlsoWhileTheInputIsBlocked) {
    struct Case {
        const char* what;
        bool menuShown;
        bool locked;
        bool shownAfter;
    };
    const Case cases[] = {
        {"the menu opens", false, false, true},
        {"the menu opens over a locked HUD", false, true, true},
        {"a shown menu hides", true, false, false},
        {"a shown menu hides over a locked HUD", true, true, false},
    };
    HOG::InGameMenu* menu = hud->getMenu();
    for (const Case& c : cases) {
        // A row may inherit an open menu: the first ends with it shown and the second needs it
        // hidden. Hiding it properly also returns its lock and busy share, which the exact counts
        // below rely on.
        if (menu->isShown()) menu->hideWindow();
        if (c.menuShown) hud->menuClicked();
        ASSERT_EQ(menu->isShown(), c.menuShown) << c.what;
        hud->setInputLocked(c.locked);
        input(400, 300, false, {HOG::InGameUI::kEscapeKey});
        EXPECT_EQ(menu->isShown(), c.menuShown) << c.what << ": acted on the press";
        input(400, 300);
        EXPECT_EQ(menu->isShown(), c.shownAfter) << c.what;
        EXPECT_EQ(hud->isMenuOpen(), c.shownAfter) << c.what;
        // An exact 1 or 0 also catches a share left over from an earlier row, since the host's
        // count is not reset between rows.
        EXPECT_EQ(host.viewLock, c.shownAfter ? 1 : 0) << c.what;
        EXPECT_EQ(host.busy, c.shownAfter ? HOG::Game::kBusyMenu : 0) << c.what;
    }
}

TEST_F(InGameUITest, ItemAddedWindowHoldsTheGameAndSendsTheItemOnWhenClosed) {
    HOG::InventoryItem* key = host.carry("key");
    // The message carries just the name, so the item has to be in the host's inventory beforehand.
    // The HUD was registered with the dispatcher ahead of the recorder, which is why messages it
    // sends while handling this one are recorded first.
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
    // The window spans (200, 100) to (600, 400), so (300, 200) is inside and (50, 50) outside. The
    // outside press is followed by no release: the press alone closes the window.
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
    // The image is at (200, 120) within a window at (200, 100), which gives 200 + 200 = 400 and
    // 100 + 120 = 220.
    EXPECT_FLOAT_EQ(recorder.seen[0].y, 220.0f);
    EXPECT_EQ(hud->getKeptItem(), nullptr);
}

TEST_F(InGameUITest, TwoItemsAddedAtOnceBothReachThePanelInTurn) {
    HOG::InventoryItem* key = host.carry("key");
    HOG::InventoryItem* can = host.carry("oil_can");
    addItem("key");
    addItem("oil_can");
    EXPECT_EQ(hud->getKeptItem(), key);
    // The item on display is not counted as waiting.
    EXPECT_EQ(hud->getWaitingItemCount(), 1u);
    recorder.seen.clear();
    hud->closeItemAddedWindow();
    // The first flew; the second is up and the game stays held.
    ASSERT_FALSE(recorder.seen.empty());
    // Only the first message is pinned down, because showing the second item may send messages of
    // its own after it.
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
    // The share is set directly on the host, with no menu opened. Shares are bits of one value, so
    // the exact comparison at the end shows both that the window's bit is gone and that the menu's
    // survived.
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
    // This is the location named in the fixture's casket configuration; the same message over
    // "town" left the lock in place.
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
    // Rows overlap on purpose to fix the precedence. With no view, an open notebook and map are
    // both ignored; with both open the notebook wins; the amulets view closes although its
    // closesOnOutsideClick is false, and nothing is dropped first. A view of type 1 stays put when
    // it does not close on outside clicks or when the view-change lock is held.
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
        // The screens and the host write to separate logs. Joined like this, screen entries come
        // before host entries whatever their real order, while order within each log is kept.
        std::vector<std::string> acts = log;
        acts.insert(acts.end(), host.calls.begin(), host.calls.end());
        EXPECT_EQ(acts, c.acts) << c.what;
    }
}

TEST_F(InGameUITest, MenuOpensOnlyOverAnActiveViewWithTheGameFree) {
    struct Case {
        const char* what;
        bool exists, active, busy, timer;
        bool opens;
    };
    const Case cases[] = {
        {"free", true, true, false, false, true},
        {"no view", false, true, false, false, false},
        {"still activating", true, false, false, false, false},
        {"busy", true, true, true, false, false},
        {"lock timer running", true, true, false, true, false},
    };
    HOG::InGameMenu* menu = hud->getMenu();
    for (const Case& c : cases) {
        recorder.seen.clear();
        host.top.exists = c.exists;
        host.top.active = c.active;
        // The busy row uses another owner's share, so the menu's own bit can be checked separately
        // below. In FakeHost a running lock timer also makes isBusy() true, with no share set.
        host.busy = c.busy ? HOG::Game::kBusyBriefWindow : 0;
        host.lockTimer = c.timer;
        host.viewLock = 0;
        hud->menuClicked();
        EXPECT_EQ(menu->isShown(), c.opens) << c.what;
        EXPECT_EQ(menu->getWindow()->isVisible(), c.opens) << c.what;
        EXPECT_EQ(recorder.types(), c.opens ? std::vector<int>({HOG::GMT_INGAME_MENU_OPENED}) : std::vector<int>())
            << c.what;
        EXPECT_EQ(hud->isMenuOpen(), c.opens) << c.what;
        EXPECT_EQ(host.viewLock, c.opens ? 1 : 0) << c.what;
        EXPECT_EQ((host.busy & HOG::Game::kBusyMenu) != 0, c.opens) << c.what;
        // Runs after the message check, since closing sends a message too. For rows where the menu
        // stayed shut it changes nothing, so it needs no condition.
        menu->hideWindow();
    }
}

// FakeScreens adds "(hud drawn)" to an entry if the HUD's window is already marked as drawn at
// that moment. The suffix on the last entry alone places the HUD after the loading layer and
// before the top particles.
TEST_F(InGameUITest, DrawsItsScreensInTheirStackingOrderAroundTheHud) {
    hud->getWindow()->showForcibly();
    hud->render();
    EXPECT_EQ(log, std::vector<std::string>({"notebook", "map", "loading", "top particle (hud drawn)"}));
    // The manager's own drawing ends the frame and clears the marks.
    EXPECT_FALSE(hud->getWindow()->isDrawn());
}

TEST_F(InGameUITest, ItsCommandsServeOnlyItsOwnWindows) {
    // Registered while its windows were built, gone afterwards.
    for (const char* name : {"closeItemAddedWindow", "notebookPushed", "hintClicked", "menuClicked",
                             "goBackwardButtonClicked", "casketClicked"}) {
        // The HUD is still alive here, unlike the pause menu's commands, which stay registered
        // until it is destroyed.
        EXPECT_EQ(QN::LexBindedFunctionManager::getInstance()->findFunction(name), nullptr) << name;
    }
    // The back button's click still reaches the interface.
    host.top.type = 0;
    QN::UIWidget* window = hud->getWindow();
    window->showForcibly();
    // The button is at (10, 500) with a 100 x 100 background, so (60, 550) is its centre.
    input(60, 550, true);
    input(60, 550, false);
    frame();
    // With type 0, no lock and neither screen open, the back action reaches its location case. A
    // single entry also shows that one click ran the command once.
    EXPECT_EQ(host.calls, std::vector<std::string>({"transition"}));
}

}  // namespace
