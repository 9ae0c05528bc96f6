// The options windows over their real UI scripts: live volumes and the 0.01 rule, the
// samples while a slider is dragged (read from the loopback device), the black quad, the
// credits' way back, the full-screen box at each opening and on close, and the
// difficulty window inside.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "menu_window_fixture.h"
#include "menus/difficult_selection_window.h"
#include "menus/options_window.h"
#include "scene/scene_node.h"
#include "system/main_window.h"
#include "ui/ui_check_box.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_scene_node.h"

namespace {

// Where a person clicks: the bars' tracks start at x 623 and are 320 long; the rows'
// centres; the boxes; the buttons along the bottom.
constexpr int kTrackX = 623, kTrackLength = 320;
constexpr int kMusicY = 250, kSoundsY = 310, kAmbientY = 370;
// The samples' pitches (content/options.cmake).
constexpr double kSoundsPitch = 1245.0, kAmbientPitch = 147.0;
constexpr int kFullScreenX = 643, kFullScreenY = 434;
constexpr int kDifficultyX = 493, kCreditsX = 683, kCloseX = 873, kButtonsY = 568;
constexpr int kHardX = 523, kHardY = 404, kOkX = 583, kOkY = 498;

class OptionsWindowTest : public menutest::MenuWindowTest {
protected:
    void SetUp() override {
        MenuWindowTest::SetUp();
        mSavedFullScreen = gFullscreenRequested;
    }
    void TearDown() override {
        gFullscreenRequested = mSavedFullScreen;
        MenuWindowTest::TearDown();
    }
    void destroyWindows() override { mOptions.reset(); }
    void updateWindow(float dt) override {
        if (mOptions != nullptr) mOptions->update(dt);
    }
    // The main menu's window or the game's, loaded and opened as its owner does.
    void open(bool mainMenu) {
        mOptions = std::make_unique<HOG::OptionsWindow>();
        mOptions->setTexts(mainMenu ? "options_ui" : "ingame_options_ui", "OptionsWindow");
        mOptions->setPrefix(mainMenu ? HOG::OptionsWindow::kMainMenuPrefix : HOG::OptionsWindow::kInGamePrefix);
        mOptions->load();
        ASSERT_TRUE(mOptions->isLoaded());
        mOptions->setOpenedFromMainMenu(mainMenu);
        mOptions->open();
        idle(20);
        ASSERT_TRUE(mOptions->isShown());
    }
    // Drags a bar's thumb from one value to another over the given seconds in 0.1 s
    // frames; for each sample's pitch (sounds, ambient), the frames from the drag's start
    // in which it starts sounding on the loopback device.
    std::array<std::vector<int>, 2> dragHearingSamples(int y, float from, float to, float seconds) {
        const double pitches[2] = {kSoundsPitch, kAmbientPitch};
        const int steps = static_cast<int>(seconds / 0.1f);
        auto at = [&](float value) { return kTrackX + static_cast<int>(value * kTrackLength); };
        frame(at(from), y, false, 0.1f);
        std::array<std::vector<int>, 2> starts;
        bool sounding[2] = {false, false};
        for (int i = 0; i <= steps; ++i) {
            frame(at(from + (to - from) * static_cast<float>(i) / static_cast<float>(steps)), y, true, 0.1f);
            const auto samples = soundtest::render(*mSounds, soundtest::LoopbackDevice::kRate / 10);
            for (int k = 0; k < 2; ++k) {
                const bool now = soundtest::toneLevel(samples, pitches[k]) > 0.01;
                if (now && !sounding[k]) starts[k].push_back(i);
                sounding[k] = now;
            }
        }
        frame(at(to), y, false, 0.1f);
        return starts;
    }

    std::unique_ptr<HOG::OptionsWindow> mOptions;
    uint8_t mSavedFullScreen = 0;
};

TEST_F(OptionsWindowTest, LoadFindsEveryPartAndFillsFromTheProfile) {
    profile().mOptions.musicVolume = 0.25f;
    profile().mOptions.soundsVolume = 0.5f;
    profile().mOptions.ambientVolume = 0.75f;
    profile().mOptions.systemCursor = 1;
    for (bool mainMenu : {true, false}) {
        open(mainMenu);
        EXPECT_FLOAT_EQ(mOptions->getMusicBar()->getValue(), 0.25f);
        EXPECT_FLOAT_EQ(mOptions->getSoundsBar()->getValue(), 0.5f);
        EXPECT_FLOAT_EQ(mOptions->getAmbientBar()->getValue(), 0.75f);
        EXPECT_TRUE(mOptions->getSystemCursorBox()->isChecked());
        ASSERT_NE(mOptions->getDifficultyWindow(), nullptr);
        EXPECT_TRUE(mOptions->getDifficultyWindow()->isLoaded());
        EXPECT_STREQ(mOptions->getDifficultyWindow()->getScript(), mainMenu ? "options_diff_ui" : "ingame_diff_ui");
        EXPECT_EQ(mOptions->getDifficultyWindow()->getPrefix(), mainMenu ? "OPDiff" : "IGDiff");
        EXPECT_FALSE(mOptions->getDifficultyWindow()->startsTheGame());
        // The bars stand at their scene nodes, from the panel's corner.
        EXPECT_EQ(mOptions->getSoundsBar()->getPosition(), QN::Vector2<float>(240.0f, 150.0f));
        mOptions.reset();
        EXPECT_EQ(mBinders->findFunction(mainMenu ? "MMOptionsHide" : "IGOptionsHide"), nullptr);
    }
}

TEST_F(OptionsWindowTest, AWindowWithoutASceneStaysUnloadedAndItsCommandsGoWithIt) {
    const size_t windows = mUI->getWindows().size();
    auto options = std::make_unique<HOG::OptionsWindow>();
    // A real window, but one with no scene.
    options->setTexts("item_added_window_ui", "ItemAddedWindow");
    options->setPrefix(HOG::OptionsWindow::kMainMenuPrefix);
    for (int attempt = 0; attempt < 2; ++attempt) {
        options->load();
        EXPECT_FALSE(options->isLoaded());
        EXPECT_FALSE(options->isShown());
        EXPECT_NE(mBinders->findFunction("MMOptionsHide"), nullptr);
    }
    options->update(0.1f);
    options->render();
    options.reset();
    idle(1);
    // Nothing is left to call into the window that is gone.
    for (const char* name : {"MMOptionsHide", "MMOptionsAuthors", "MMOptionsDiff", "OPDiffOK", "OPDiffHide"}) {
        EXPECT_EQ(mBinders->findFunction(name), nullptr) << name;
    }
    EXPECT_EQ(mUI->getWindows().size(), windows);
}

TEST_F(OptionsWindowTest, TextsAreCutAt127Characters) {
    HOG::OptionsWindow options;
    const std::string longer(200, 'a');
    options.setTexts(longer.c_str(), "OptionsWindow");
    EXPECT_EQ(std::string(options.getScript()), longer.substr(0, 127));
    EXPECT_STREQ(options.getTable(), "OptionsWindow");
}

TEST_F(OptionsWindowTest, AChangeOfMoreThanAHundredthIsStoredAndApplied) {
    open(false);
    profile().mOptions.musicVolume = 0.5f;
    const struct {
        float bar;
        float stored;
    } cases[] = {{0.51f, 0.5f}, {0.49f, 0.5f}, {0.52f, 0.52f}, {0.55f, 0.55f}};
    for (const auto& c : cases) {
        mOptions->getMusicBar()->setValueImmediately(c.bar);
        idle(1);
        EXPECT_FLOAT_EQ(profile().mOptions.musicVolume, c.stored) << c.bar;
    }
    // 0.55 on the slider is a group volume of (0.55 - 0.1) / 0.9.
    EXPECT_NEAR(mSounds->getGroupVolume(QN::kSoundGroupMusic), 0.5f, 1e-6f);
    mOptions->getSoundsBar()->setValueImmediately(0.1f);
    idle(1);
    EXPECT_NEAR(mSounds->getGroupVolume(QN::kSoundGroupSounds), 0.0f, 1e-6f);
    // Nothing reaches the option file until the window is closed.
    EXPECT_FALSE(std::filesystem::exists(mProfiles->getProfileOptionsPath(0)));
}

TEST_F(OptionsWindowTest, DraggingASliderSoundsItsSampleAtMostOnceASecond) {
    // The bar dragged, and which sample it sounds (none for the music, which is playing).
    const struct {
        int y;
        float HOG::ProfileOptions::*volume;
        int heard;
    } cases[] = {{kSoundsY, &HOG::ProfileOptions::soundsVolume, 0},
                 {kAmbientY, &HOG::ProfileOptions::ambientVolume, 1},
                 {kMusicY, &HOG::ProfileOptions::musicVolume, -1}};
    for (const auto& c : cases) {
        profile().mOptions.*c.volume = 0.3f;
        open(true);
        ASSERT_TRUE(mSounds->isInitialized());
        const auto starts = dragHearingSamples(c.y, 0.3f, 0.95f, 3.5f);
        EXPECT_GT(profile().mOptions.*c.volume, 0.9f) << c.y;
        for (int k = 0; k < 2; ++k) {
            if (k != c.heard) {
                EXPECT_TRUE(starts[k].empty()) << c.y << " " << k;
                continue;
            }
            EXPECT_GE(starts[k].size(), 3u) << c.y;
            // A second apart at least: ten frames (ten steps of 0.1 add up to just over 1.0).
            for (size_t i = 1; i < starts[k].size(); ++i) EXPECT_GE(starts[k][i] - starts[k][i - 1], 10) << c.y;
        }
        mOptions.reset();
        idle(20);
    }
}

TEST_F(OptionsWindowTest, TheBlackQuadShowsOnlyFromTheMainMenu) {
    open(true);
    ASSERT_NE(mOptions->getBlackQuad(), nullptr);
    EXPECT_TRUE(mOptions->getBlackQuad()->isVisibleFlag());
    mOptions->setOpenedFromMainMenu(false);
    idle(1);
    EXPECT_FALSE(mOptions->getBlackQuad()->isVisibleFlag());
    // The game's window has none to show.
    open(false);
    EXPECT_EQ(mOptions->getBlackQuad(), nullptr);
}

TEST_F(OptionsWindowTest, CreditsGoBackWhereTheOptionsWereOpened) {
    for (bool mainMenu : {true, false}) {
        mStates->setState(mainMenu ? "MainMenu" : "Game");
        open(mainMenu);
        click(kCreditsX, kButtonsY);
        auto* credits = static_cast<HOG::AuthorsMovie*>(mStates->getAuthorsMovieState());
        EXPECT_EQ(credits->returnsToMainMenu(), mainMenu);
        EXPECT_STREQ(state(), "AuthorsMovie");
        // Escape leaves them for where the options were opened.
        mMouse.frame.keys = {27};
        idle(1);
        mMouse.frame.keys.clear();
        idle(1);
        mStates->getCurrentState()->update(0.0f);
        EXPECT_STREQ(state(), mainMenu ? "MainMenu" : "Game");
    }
}

TEST_F(OptionsWindowTest, TheFullScreenBoxShowsTheCurrentModeAtEachOpening) {
    gFullscreenRequested = 1;
    open(true);
    EXPECT_TRUE(mOptions->getFullScreenBox()->isChecked());
    EXPECT_EQ(profile().mOptions.fullScreen, 1);
    // Closed without its button, then the mode switched by the keyboard.
    mOptions->getWindow()->hideForcibly();
    gFullscreenRequested = 0;
    mOptions->open();
    idle(20);
    EXPECT_FALSE(mOptions->getFullScreenBox()->isChecked());
    EXPECT_EQ(profile().mOptions.fullScreen, 0);
}

TEST_F(OptionsWindowTest, CloseAppliesTheFullScreenBoxAndWritesTheOptions) {
    gFullscreenRequested = 0;
    open(true);
    click(kFullScreenX, kFullScreenY);
    EXPECT_TRUE(mOptions->getFullScreenBox()->isChecked());
    // Applied only by the close button.
    EXPECT_EQ(gFullscreenRequested, 0);
    click(kCloseX, kButtonsY);
    EXPECT_EQ(gFullscreenRequested, 1);
    EXPECT_EQ(profile().mOptions.fullScreen, 1);
    EXPECT_FALSE(mOptions->getWindow()->isVisible());
    ASSERT_TRUE(std::filesystem::exists(mProfiles->getProfileOptionsPath(0)));
    int size = 0;
    auto bytes = mProfiles->readProfileOptions(0, &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(HOG::ProfileOptions::fromBytes(bytes.get(), static_cast<size_t>(size)).fullScreen, 1);
}

TEST_F(OptionsWindowTest, TheDifficultyButtonOpensAWindowWhoseOkOnlyStoresTheChoice) {
    open(false);
    click(kDifficultyX, kButtonsY);
    HOG::DifficultSelectionWindow* difficulty = mOptions->getDifficultyWindow();
    ASSERT_TRUE(difficulty->isShown());
    idle(20);
    click(kHardX, kHardY);
    click(kOkX, kOkY);
    EXPECT_EQ(profile().mOptions.hardMode, 1);
    EXPECT_FALSE(difficulty->isShown());
    EXPECT_STREQ(state(), "MainMenu");
}

TEST_F(OptionsWindowTest, AMarkerFollowsItsBar) {
    open(true);
    mOptions->getMusicBar()->setValueImmediately(0.5f);
    idle(2);
    SG::ISceneNode* halo = QN::findWindowScene(mOptions->getWindow())->findByPath("/root_group/music_progress/halo");
    ASSERT_NE(halo, nullptr);
    // Half way along the 320 units from -18.
    EXPECT_NEAR(halo->getPosition().x, 142.0f, 0.5f);
}

// What a player sees: each thumb where its value is along the track, and the full-screen
// box's tick only while it is checked.
TEST_F(OptionsWindowTest, TheThumbsStandAtTheirValuesAndTheTickShowsWhenChecked) {
    if (!startDrawing()) return;
    profile().mOptions.musicVolume = 0.25f;
    profile().mOptions.soundsVolume = 0.75f;
    for (bool fullScreen : {false, true}) {
        SCOPED_TRACE(fullScreen ? "full screen" : "window");
        gFullscreenRequested = fullScreen ? 1 : 0;
        open(true);
        idle(10);
        mTextures->uploadTextures();
        mRender->beginFrame();
        mOptions->render();
        mUI->render();
        mRender->flush();
        const uint32_t thumb = pixel(kTrackX + kTrackLength / 4, kMusicY);
        EXPECT_EQ(thumb, 0xFAF5EBu);
        EXPECT_NE(pixel(kTrackX + kTrackLength / 4 + 20, kMusicY), thumb);
        EXPECT_EQ(pixel(kTrackX + kTrackLength * 3 / 4, kSoundsY), thumb);
        EXPECT_NE(pixel(kTrackX + kTrackLength / 4, kSoundsY), thumb);
        EXPECT_EQ(pixel(kFullScreenX, kFullScreenY) == 0xFFD250u, fullScreen);
        mRender->endScene();
        mOptions.reset();
        idle(1);
    }
}

}  // namespace
