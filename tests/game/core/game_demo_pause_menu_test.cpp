// The pause menu and the casket button in the running game, used as a player does: Escape
// and the HUD's menu button open the menu over the game, Escape closes it again, its Resume
// button closes it, its Main menu button leaves for the main menu with the game saved; the
// casket the storeroom's coin brings opens the amulets case, which shows the half found,
// and the HUD's back button closes it. The game is entered through the main menu, whose
// first-run window makes the player.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app_state_manager.h"
#include "demo_play.h"
#include "ingame_ui/amulets_button.h"
#include "ingame_ui/in_game_menu.h"
#include "ingame_ui/in_game_ui.h"
#include "menus/options_window.h"
#include "save_load_game_progress_system.h"

namespace {

namespace Saves = HOG::SaveLoadGameProgressSystem;

// The menu's buttons (content/zip/ui/ingame_menu.lua), the casket, the back and the menu
// buttons (content/zip/ui/ingame_ui.lua).
constexpr int kResumeX = 683, kResumeY = 322;
// The options window's Close.
constexpr int kOptionsCloseX = 873, kOptionsCloseY = 568;
constexpr int kCasketX = 1205, kCasketY = 703;
constexpr int kBackX = 60, kBackY = 708;
constexpr int kMenuButtonX = 1306, kMenuButtonY = 708;
// A place of the veil away from the menu's panel.
constexpr int kVeilX = 300, kVeilY = 150;
// The amulets case, a 1000 x 500 close-up in the middle of the screen: its halves.
constexpr int kLeftHalfX = 183 + 440, kLeftHalfY = 134 + 250;
constexpr int kRightHalfX = 183 + 560, kRightHalfY = 134 + 250;
constexpr uint32_t kLeftHalf = 0x8080C0;
constexpr uint32_t kCase = 0x2A2040;

class DemoPauseMenuTest : public testsupport::DemoPlayTest {
protected:
    HOG::InGameMenu& menu() { return *mGame->getInGameUI().getMenu(); }
    // Escape pressed in one frame and released in the next, with the pointer resting.
    void pressEscape() {
        mSource.frame.keys = {HOG::InGameUI::kEscapeKey};
        frame(10, 10, false);
        mSource.frame.keys.clear();
        frame(10, 10, false);
    }
    void rest() {
        for (int i = 0; i < kRestFrames; ++i) frame(10, 10, false);
    }
    static int channelSum(uint32_t pixel) {
        return static_cast<int>(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF));
    }
};

TEST_F(DemoPauseMenuTest, EscapeOpensThePauseMenuOverTheGameAndResumeOrEscapeClosesIt) {
    enterGame();
    ASSERT_TRUE(settleFully("location01"));
    rest();
    const uint32_t game = scenePixel(kVeilX, kVeilY);

    pressEscape();
    ASSERT_TRUE(menu().isShown());
    EXPECT_TRUE(mGame->isBusy());
    rest();
    // The veil darkens the game; the panel's Resume button is drawn over it.
    const uint32_t veiled = scenePixel(kVeilX, kVeilY);
    EXPECT_LT(channelSum(veiled), channelSum(game)) << std::hex << veiled << " over " << game;
    EXPECT_NE(scenePixel(kResumeX, kResumeY), veiled) << std::hex << scenePixel(kResumeX, kResumeY);
    // The game under it takes no click: the way into the town, under the menu's Options
    // button, opens the options instead, and their Close leaves the menu up.
    clickTriggerAndRest(1);
    EXPECT_EQ(stack(), std::vector<std::string>({"location01"}));
    HOG::OptionsWindow* options = menu().getOptionsWindow();
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->isShown());
    EXPECT_FALSE(options->isOpenedFromMainMenu());
    clickAndRest(kOptionsCloseX, kOptionsCloseY);
    EXPECT_FALSE(options->isShown());
    EXPECT_TRUE(menu().isShown());
    EXPECT_EQ(stack(), std::vector<std::string>({"location01"}));

    clickAndRest(kResumeX, kResumeY);
    EXPECT_FALSE(menu().isShown());
    EXPECT_FALSE(mGame->isBusy());
    rest();
    EXPECT_EQ(scenePixel(kVeilX, kVeilY), game) << std::hex << scenePixel(kVeilX, kVeilY);

    // Escape toggles it both ways.
    pressEscape();
    EXPECT_TRUE(menu().isShown());
    rest();
    pressEscape();
    EXPECT_FALSE(menu().isShown());
    rest();
    EXPECT_EQ(scenePixel(kVeilX, kVeilY), game) << std::hex << scenePixel(kVeilX, kVeilY);
    // The HUD's menu button, bottom right, opens it too.
    clickAndRest(kMenuButtonX, kMenuButtonY);
    EXPECT_TRUE(menu().isShown());
    clickAndRest(kResumeX, kResumeY);
    EXPECT_FALSE(menu().isShown());
    rest();
    // The game goes on.
    clickTrigger(1);
    ASSERT_TRUE(settleFully("town"));
}

TEST_F(DemoPauseMenuTest, MainMenuByMouseLeavesForTheMainMenuWithTheGameSaved) {
    enterGame();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(mGame->getProfiles().getCurrentProfile(), nullptr);
    ASSERT_EQ(mGame->getProfiles().getCurrentProfile()->mCreated, 1);
    ASSERT_TRUE(settleFully("location01"));
    clickTrigger(1);
    ASSERT_TRUE(settleFully("town"));
    pressEscape();
    ASSERT_TRUE(menu().isShown());
    rest();
    clickAndRest(kPauseMainMenuX, kPauseMainMenuY);
    HOG::AppStateManager* states = HOG::AppStateManager::getInstance();
    EXPECT_EQ(states->getCurrentState(), states->findState("MainMenu"));
    EXPECT_FALSE(menu().isShown());
    EXPECT_FALSE(mGame->isBusy());
    // Leaving the game saved it where the player was.
    EXPECT_EQ(Saves::checkSaveGame(), 0);
}

TEST_F(DemoPauseMenuTest, TheCasketOpensTheAmuletsCaseAndTheBackButtonClosesIt) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    HOG::AmuletsButton& casket = *mGame->getInGameUI().getAmuletsButton();
    // Before the coin the casket is not there to be clicked.
    clickAndRest(kCasketX, kCasketY);
    EXPECT_FALSE(casket.isOpen());
    clickTrigger(1);
    ASSERT_TRUE(settleFully("storeroom"));
    clickTriggerAndRest(1);
    closeItemWindow();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(HOG::AmuletsButton::isEnabledInProfile());
    rest();
    EXPECT_NE(scenePixel(kCasketX, kCasketY), 0x3A3028u) << std::hex << scenePixel(kCasketX, kCasketY);

    clickAndRest(kCasketX, kCasketY);
    ASSERT_TRUE(settleFully("progressamulets"));
    EXPECT_TRUE(casket.isOpen());
    // The half found shows in the case; the other one's place is still empty.
    EXPECT_EQ(scenePixel(kLeftHalfX, kLeftHalfY), kLeftHalf) << std::hex << scenePixel(kLeftHalfX, kLeftHalfY);
    EXPECT_EQ(scenePixel(kRightHalfX, kRightHalfY), kCase) << std::hex << scenePixel(kRightHalfX, kRightHalfY);

    clickAndRest(kBackX, kBackY);
    ASSERT_TRUE(settleFully("storeroom"));
    EXPECT_FALSE(casket.isOpen());
    EXPECT_EQ(stack().back(), "storeroom");
}

}  // namespace
