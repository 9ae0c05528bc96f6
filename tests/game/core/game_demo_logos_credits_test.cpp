// The logos and the credits played through the real application as a person meets them:
// the logos from the first frame, faded in and out, one cut short by a click and one that
// takes none, into the main menu; the credits from the main menu's options and from the
// pause menu's, each left by its Back button or Escape for where it was opened.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "demo_play.h"
#include "demo_story_play.h"
#include "drawing/render_system.h"
#include "ingame_ui/in_game_menu.h"
#include "ingame_ui/in_game_ui.h"
#include "menus/logo_game_state.h"
#include "menus/main_menu.h"
#include "menus/options_window.h"

namespace {

// The logos' own colours at their middles (content/logos.cmake).
constexpr uint32_t kStudio = 0xC8A040;
constexpr uint32_t kEngine = 0x4AA0D0;
constexpr uint32_t kTitleEnglish = 0x3C78C8;
// The pause menu's Options and Resume, and the options' Close.
constexpr int kPauseOptionsX = 683, kPauseOptionsY = 384;
constexpr int kResumeX = 683, kResumeY = 322;
constexpr int kOptionsCloseX = 873, kOptionsCloseY = 568;

class DemoLogosCreditsTest : public testsupport::StoryPlay {
protected:
    const HOG::LogoGameState& logos() { return *HOG::LogoGameState::getInstance(); }
    float elapsed() { return logos().getLogos()[static_cast<size_t>(logos().getCurrent())].elapsed; }
    // Frames until the logo on the screen has been shown that long.
    void watchUntil(float seconds) {
        ASSERT_TRUE(playUntil([&] { return !isState("LogoGameState") || elapsed() >= seconds; }, 600));
        ASSERT_TRUE(isState("LogoGameState"));
    }
    uint32_t middle() { return scenePixel(683, 384); }
    static uint32_t dimmed(uint32_t colour, float factor) {
        uint32_t out = 0;
        for (int shift : {16, 8, 0}) {
            const float channel = static_cast<float>((colour >> shift) & 0xFF) * factor;
            out |= static_cast<uint32_t>(channel + 0.5f) << shift;
        }
        return out;
    }
};

TEST_F(DemoLogosCreditsTest, TheLogosFadeInOneIsCutShortByAClickAndTheMenuFollows) {
    startTheApplication();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(isState("LogoGameState"));
    ASSERT_EQ(logos().getLogos().size(), 3u);

    // The studio's shield, 800 x 600, fills the height between black bars, faded in over a
    // second.
    frame(10, 10, false);
    EXPECT_EQ(logos().getCurrent(), 0);
    watchUntil(0.5f);
    EXPECT_TRUE(nearColour(middle(), dimmed(kStudio, elapsed()), 8)) << std::hex << middle();
    watchUntil(1.5f);
    EXPECT_EQ(middle(), kStudio) << std::hex << middle();
    // 1024 wide from x = 171: black bars beside the picture's dark field.
    for (int x : {100, 168, 1198, 1266}) EXPECT_EQ(scenePixel(x, 384), 0x000000u) << x << std::hex << scenePixel(x, 384);
    for (int x : {174, 1192}) EXPECT_NE(scenePixel(x, 384), 0x000000u) << x;
    // A click cuts it short.
    click(10, 10);
    EXPECT_EQ(logos().getCurrent(), 1);

    // The engine's cog fills the screen, never at full brightness in its 1.2 s, and takes
    // no click.
    watchUntil(0.3f);
    click(10, 10);
    EXPECT_EQ(logos().getCurrent(), 1);
    watchUntil(0.6f);
    EXPECT_TRUE(nearColour(middle(), dimmed(kEngine, 0.36f), 8)) << std::hex << middle();
    EXPECT_TRUE(nearColour(scenePixel(5, 384), dimmed(0x0C0C14, 0.36f), 24)) << std::hex << scenePixel(5, 384);

    // The title in English, then a key cuts it short and the menu comes up.
    ASSERT_TRUE(playUntil([&] { return logos().getCurrent() == 2 && elapsed() >= 1.5f; }, 300));
    EXPECT_EQ(middle(), kTitleEnglish) << std::hex << middle();
    pressKey(HOG::InGameUI::kEscapeKey);
    ASSERT_TRUE(isState("MainMenu"));
    EXPECT_FLOAT_EQ(mRender->mFade, 1.0f);
    EXPECT_TRUE(logos().getLogos().empty());
    ASSERT_TRUE(reachMainMenu());
    EXPECT_NE(HOG::MainMenu::getInstance()->getWindow(), nullptr);
}

TEST_F(DemoLogosCreditsTest, TheCreditsFromEitherOptionsGoBackWhereTheyWereOpened) {
    // From the main menu's options, and back by their Back button.
    startTheApplication();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(reachMainMenu());
    nameTheFirstPlayer();
    ASSERT_FALSE(HasFatalFailure());
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        seeTheCreditsFromTheOptions();
        ASSERT_FALSE(HasFatalFailure());
    }

    // From the pause menu's options, and back into the game by Escape.
    playFromTheMainMenu();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(playUntil([] { return isState("Game"); }, 600));
    mGame->setViewStopwatch(&mStopwatch);
    skipMovies();
    ASSERT_TRUE(settleFully("location01"));
    pressKey(HOG::InGameUI::kEscapeKey);
    ASSERT_TRUE(mGame->getInGameUI().getMenu()->isShown());
    rest();
    clickMenu(kPauseOptionsX, kPauseOptionsY);
    clickMenu(kOptionsCreditsX, kOptionsCreditsY);
    seeTheCredits();
    ASSERT_FALSE(HasFatalFailure());
    pressKey(HOG::InGameUI::kEscapeKey);
    ASSERT_TRUE(isState("Game"));
    // The options they were opened from are still up over the pause menu: Close, then
    // Resume goes on playing.
    rest();
    HOG::InGameMenu* pause = mGame->getInGameUI().getMenu();
    EXPECT_TRUE(pause->isShown());
    ASSERT_TRUE(pause->getOptionsWindow()->isShown());
    EXPECT_TRUE(pause->getOptionsWindow()->getWindow()->isVisible());
    EXPECT_TRUE(mGame->isBusy());
    clickMenu(kOptionsCloseX, kOptionsCloseY);
    EXPECT_FALSE(pause->getOptionsWindow()->isShown());
    EXPECT_TRUE(pause->isShown());
    clickMenu(kResumeX, kResumeY);
    EXPECT_FALSE(pause->isShown());
    ASSERT_TRUE(settleFully("location01"));
}

}  // namespace
