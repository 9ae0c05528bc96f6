// The pause menu through the HUD that owns it: its hold on the game (busy share, view-change
// lock, messages) taken on opening and given back exactly on closing, its buttons, its
// commands' lifetime, and a configuration that names no usable script.
#include "ingame_ui/in_game_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/lex_binder.h"
#include "hud_fixture.h"
#include "ingame_ui/amulets_button.h"
#include "menus/options_window.h"
#include "ui/ui_widget.h"

namespace {

using HOG::GameMessage;
using hudtest::InGameUITest;

using InGameMenuTest = InGameUITest;

TEST_F(InGameMenuTest, OpeningAndClosingUndoEachOtherOverAnotherHoldersLock) {
    HOG::InGameMenu* menu = hud->getMenu();
    ASSERT_TRUE(menu->hasWindows());
    EXPECT_FALSE(menu->getWindow()->isVisible());
    // A script holds the lock already; the menu adds its own share and takes only that back.
    host.viewLock = 2;
    hud->menuClicked();
    EXPECT_TRUE(menu->isShown());
    EXPECT_TRUE(menu->getWindow()->isVisible());
    EXPECT_EQ(host.viewLock, 3);
    EXPECT_EQ(host.busy, HOG::Game::kBusyMenu);
    EXPECT_TRUE(hud->getAmuletsButton()->isDisabled());
    // A second open while it is up changes nothing.
    hud->menuClicked();
    EXPECT_EQ(host.viewLock, 3);
    menu->hideWindow();
    EXPECT_FALSE(menu->isShown());
    EXPECT_FALSE(menu->getWindow()->isVisible());
    EXPECT_EQ(host.viewLock, 2);
    EXPECT_EQ(host.busy, 0);
    EXPECT_FALSE(hud->isMenuOpen());
    EXPECT_FALSE(hud->getAmuletsButton()->isDisabled());
    EXPECT_EQ(recorder.types(), std::vector<int>({HOG::GMT_INGAME_MENU_OPENED, HOG::GMT_INGAME_MENU_CLOSED}));
    // Hiding a menu that is not open takes nobody's share.
    recorder.seen.clear();
    menu->hideWindow();
    EXPECT_EQ(host.viewLock, 2);
    EXPECT_TRUE(recorder.seen.empty());
}

TEST_F(InGameMenuTest, ResumeByMouseClosesTheMenu) {
    HOG::InGameMenu* menu = hud->getMenu();
    hud->menuClicked();
    for (int i = 0; i < 5; ++i) frame();
    input(150, 120, true);
    input(150, 120, false);
    frame();
    EXPECT_FALSE(menu->isShown());
    EXPECT_EQ(host.viewLock, 0);
    EXPECT_EQ(host.busy, 0);
}

TEST_F(InGameMenuTest, ExitGameWithTheLockAlreadyAtZeroLeavesItAtZero) {
    HOG::InGameMenu* menu = hud->getMenu();
    hud->menuClicked();
    // A reset of the game took the lock back meanwhile.
    host.viewLock = 0;
    recorder.seen.clear();
    menu->exitGame();
    EXPECT_EQ(host.viewLock, 0);
    EXPECT_EQ(host.busy, 0);
    EXPECT_FALSE(menu->isShown());
    EXPECT_EQ(recorder.types(), std::vector<int>({HOG::GMT_INGAME_MENU_CLOSED}));
}

TEST_F(InGameMenuTest, OptionsOpenAsTheGamesOwnAndCommandsLiveAsLongAsTheMenu) {
    HOG::InGameMenu* menu = hud->getMenu();
    HOG::OptionsWindow* options = menu->getOptionsWindow();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->getPrefix(), HOG::OptionsWindow::kInGamePrefix);
    EXPECT_STREQ(menu->getOptionsFile(), "ingame_options_ui");
    EXPECT_STREQ(menu->getOptionsTable(), "OptionsWindow");
    options->setOpenedFromMainMenu(true);
    menu->showOptions();
    EXPECT_FALSE(options->isOpenedFromMainMenu());

    QN::LexBindedFunctionManager* binders = QN::LexBindedFunctionManager::getInstance();
    for (const char* name : {"hideWindow", "showOptions", "exitGame"}) {
        EXPECT_NE(binders->findFunction(name), nullptr) << name;
    }
    hud.reset();
    for (const char* name : {"hideWindow", "showOptions", "exitGame"}) {
        EXPECT_EQ(binders->findFunction(name), nullptr) << name;
    }
}

// The configuration names a script 200 characters long, which does not exist.
class InGameMenuWithoutScriptTest : public InGameUITest {
protected:
    void SetUp() override {
        menuScript = std::string(200, 'm');
        InGameUITest::SetUp();
    }
};

TEST_F(InGameMenuWithoutScriptTest, KeepsTheFirst127CharactersAndNeverHoldsTheGame) {
    HOG::InGameMenu* menu = hud->getMenu();
    EXPECT_EQ(std::string(menu->getMenuFile()), std::string(127, 'm'));
    EXPECT_STREQ(menu->getMenuTable(), "InGameMenu");
    EXPECT_FALSE(menu->hasWindows());
    // Neither the button nor Escape may lock a game that nothing could unlock.
    hud->menuClicked();
    input(400, 300, false, {HOG::InGameUI::kEscapeKey});
    input(400, 300);
    EXPECT_FALSE(menu->isShown());
    EXPECT_FALSE(hud->isMenuOpen());
    EXPECT_EQ(host.viewLock, 0);
    EXPECT_EQ(host.busy, 0);
    EXPECT_TRUE(recorder.seen.empty());
}

}  // namespace
