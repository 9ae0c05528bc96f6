// A person's whole first evening with the demo, only by mouse and keys through the running
// application: the first run asks for a name, which is typed; Play and casual start a new
// game, whose story is played through the HUD and the inventory panel to its goal; Escape
// opens the pause menu, whose options turn the music down by dragging its bar (heard on
// OpenAL's loopback device); the pause menu's Main menu leaves the game saved, and Exit
// and its OK quit. The application then starts again on the same per-user folder: the
// player is there by name, and Play continues in the saved game with the music as set.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "demo_play.h"
#include "demo_story_play.h"
#include "ingame_ui/in_game_menu.h"
#include "ingame_ui/in_game_ui.h"
#include "menus/difficult_selection_window.h"
#include "menus/enter_profile_name_window.h"
#include "menus/main_menu.h"
#include "menus/options_window.h"
#include "profile_system.h"
#include "save_load_game_progress_system.h"
#include "scene/text_scene_node.h"
#include "sound_fixture.h"
#include "sound_system/sound_manager.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_widget.h"

namespace {

namespace Saves = HOG::SaveLoadGameProgressSystem;

// The pause menu's buttons (content/zip/ui/ingame_menu.lua) and the options window's
// music bar, whose track runs from x 623 to 943 for the values 0 to 1, and Close.
constexpr int kPauseOptionsX = 683, kPauseOptionsY = 402;
constexpr int kPauseMainMenuX = 683, kPauseMainMenuY = 482;
constexpr int kMusicTrackX = 623, kMusicTrackLength = 320, kMusicBarY = 250;
constexpr int kOptionsCloseX = 873, kOptionsCloseY = 568;
// The music the player ends with: a quarter, a point of the track that is exact.
constexpr float kMusicSet = 0.25f;

class DemoPersonPlaysTest : public testsupport::StoryPlay {
protected:
    // Set before the application opens its device, in both runs.
    soundtest::LoopbackDevice mLoopback;

    HOG::InGameMenu& pauseMenu() { return *mGame->getInGameUI().getMenu(); }
    HOG::ProfileSystem& profiles() { return mGame->getProfiles(); }
    static HOG::MainMenu& mainMenu() { return *HOG::MainMenu::getInstance(); }
    std::string viewState(const char* name) { return luaValue(std::string("gGame.getViewStateS('") + name + "', 0)"); }

    // What the music group sounds like now: the other groups are held silent while a full
    // cycle of the tunes' notes (a quarter of a second) is rendered, and given back after.
    double musicHeard() {
        QN::SoundManager* sounds = QN::SoundManager::getInstance();
        const float soundsVolume = sounds->getGroupVolume(QN::kSoundGroupSounds);
        const float ambientVolume = sounds->getGroupVolume(QN::kSoundGroupAmbient);
        sounds->setGroupVolume(QN::kSoundGroupSounds, 0.0f);
        sounds->setGroupVolume(QN::kSoundGroupAmbient, 0.0f);
        // The device fades a changed gain in over its first few milliseconds.
        soundtest::render(*sounds, 441);
        const double heard = soundtest::level(soundtest::render(*sounds, soundtest::LoopbackDevice::kRate / 4));
        sounds->setGroupVolume(QN::kSoundGroupSounds, soundsVolume);
        sounds->setGroupVolume(QN::kSoundGroupAmbient, ambientVolume);
        return heard;
    }
    // The music bar's thumb pressed where the value stands and dragged along the track to
    // the new value in small steps, then let go.
    void dragMusicBar(float from, float to) {
        auto at = [](float value) { return kMusicTrackX + static_cast<int>(value * kMusicTrackLength); };
        frame(at(from), kMusicBarY, false);
        constexpr int kSteps = 10;
        for (int i = 0; i <= kSteps; ++i) {
            frame(at(from + (to - from) * static_cast<float>(i) / kSteps), kMusicBarY, true);
        }
        frame(at(to), kMusicBarY, false);
        rest();
    }

    // From the gallery the rest of the story as a player clicks it: the gallery key opens
    // the cabinet, which gives the oil can; through the town and the forest into the cave,
    // whose lamp the can lights; the lamp's cut scene skipped stage by stage on its caption.
    void playFromTheGalleryToTheGoal() {
        takeTheOilCan();
        ASSERT_FALSE(HasFatalFailure());
        const struct {
            int32_t trigger;
            const char* to;
        } way[] = {{0, "town"}, {1, "forest"}};
        for (const auto& step : way) {
            clickTrigger(step.trigger);
            ASSERT_TRUE(settleFully(step.to));
        }
        lightTheLamp();
    }

    // The application closed as the process ends and started again on the same per-user
    // folder, its first frames played into the main menu.
    void startAgain() {
        mGame->getDispatcher().removeListener(&mMessages);
        mGame->setViewStopwatch(nullptr);
        mGame = nullptr;
        GameAppTest::TearDown();
        HOG::HOSViewExtension::forgetBaseValues();
        mSource.frame.keys.clear();
        GameAppTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        startTheApplication();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(reachMainMenu());
    }
    // The player by the name, current, and the name shown in the main menu.
    void expectThePlayerInTheMainMenu() {
        const HOG::PlayerProfile* current = profiles().getCurrentProfile();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->mName, kPlayerName);
        ASSERT_NE(mainMenu().getPlayerNameNode(), nullptr);
        EXPECT_EQ(mainMenu().getPlayerNameNode()->getText(), kPlayerName);
    }
};

TEST_F(DemoPersonPlaysTest, FirstRunNameCasualStoryToTheGoalPauseMenuMusicBackToTheMenuQuitAndContinueNextTime) {
    const std::string folder = mHome.gameFolder();
    // The first run: the name window, the name typed, Play, casual and its OK.
    enterGame();
    ASSERT_FALSE(HasFatalFailure());
    const size_t index = static_cast<size_t>(profiles().getCurrentIndex());
    ASSERT_EQ(profiles().getProfileCount(), 1u);
    EXPECT_EQ(profiles().getCurrentProfile()->mName, kPlayerName);
    EXPECT_EQ(profiles().getCurrentProfile()->mOptions.hardMode, 0) << "casual";
    const std::string savePath = Saves::getSaveGamePath();

    // The story through the HUD and the panel to its goal: the lamp in the cave lit.
    ASSERT_TRUE(settleFully("location01"));
    carryTheKeyToTheBox();
    ASSERT_FALSE(HasFatalFailure());
    walkFromTheDeskToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    playFromTheGalleryToTheGoal();
    ASSERT_FALSE(HasFatalFailure());

    // Escape opens the pause menu over the game.
    pressKey(HOG::InGameUI::kEscapeKey);
    rest();
    ASSERT_TRUE(pauseMenu().isShown());
    ASSERT_NE(pauseMenu().getWindow(), nullptr);
    EXPECT_TRUE(pauseMenu().getWindow()->isVisible());
    // Its options: the music bar stands at the new player's half and the music is heard.
    clickMenu(kPauseOptionsX, kPauseOptionsY);
    HOG::OptionsWindow* options = pauseMenu().getOptionsWindow();
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(options->isShown());
    ASSERT_NE(options->getMusicBar(), nullptr);
    const float before = options->getMusicBar()->getValue();
    EXPECT_FLOAT_EQ(before, 0.5f);
    QN::SoundManager* sounds = QN::SoundManager::getInstance();
    ASSERT_TRUE(sounds->isInitialized());
    const double heardAtHalf = musicHeard();
    EXPECT_GT(heardAtHalf, 0.01);
    // Dragged to the track's start the music falls silent at once; dragged up to a quarter
    // it comes back, quieter than it was.
    dragMusicBar(before, 0.0f);
    EXPECT_NEAR(profiles().getCurrentProfile()->mOptions.musicVolume, 0.0f, 1e-6f);
    EXPECT_LT(musicHeard(), 0.001);
    dragMusicBar(0.0f, kMusicSet);
    EXPECT_NEAR(options->getMusicBar()->getValue(), kMusicSet, 1e-6f);
    EXPECT_NEAR(profiles().getCurrentProfile()->mOptions.musicVolume, kMusicSet, 1e-6f);
    const float musicGroup = sounds->getGroupVolume(QN::kSoundGroupMusic);
    EXPECT_GT(musicGroup, 0.0f);
    const double heardAtQuarter = musicHeard();
    EXPECT_GT(heardAtQuarter, 0.001);
    EXPECT_LT(heardAtQuarter, heardAtHalf * 0.75);
    clickMenu(kOptionsCloseX, kOptionsCloseY);
    EXPECT_FALSE(options->isShown());
    EXPECT_TRUE(pauseMenu().isShown());
    // Closing wrote the player's options.
    int size = 0;
    const std::unique_ptr<uint8_t[]> written = profiles().readProfileOptions(static_cast<unsigned>(index), &size);
    ASSERT_NE(written, nullptr) << "no options file";
    const HOG::ProfileOptions stored = HOG::ProfileOptions::fromBytes(written.get(), static_cast<size_t>(size));
    EXPECT_NEAR(stored.musicVolume, kMusicSet, 1e-6f);
    EXPECT_EQ(stored.hardMode, 0) << "casual";

    // Main menu leaves the game, saved, for the main menu, which shows the player's name.
    clickMenu(kPauseMainMenuX, kPauseMainMenuY);
    ASSERT_TRUE(playUntil([] { return isState("MainMenu"); }, 600));
    EXPECT_FALSE(pauseMenu().isShown());
    EXPECT_EQ(Saves::checkSaveGame(), 0);
    EXPECT_FALSE(testfiles::readFile(savePath).empty());
    rest();
    expectThePlayerInTheMainMenu();
    // Exit and OK: the profile list holds the player by the name typed.
    quitFromTheMainMenu();
    ASSERT_FALSE(HasFatalFailure());
    const std::string list = testfiles::readFile(folder + "profilelist.dat");
    const std::u16string name = kPlayerName;
    const std::string nameBytes(reinterpret_cast<const char*>(name.data()), name.size() * 2);
    EXPECT_NE(list.find(nameBytes), std::string::npos) << "the name is not in the profile list";

    // The next run: no name asked, the player current, and Play goes on in the cave.
    startAgain();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(mainMenu().getFirstRunNameWindow()->isShown());
    EXPECT_EQ(profiles().getProfileCount(), 1u);
    expectThePlayerInTheMainMenu();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NEAR(profiles().getCurrentProfile()->mOptions.musicVolume, kMusicSet, 1e-6f);
    continueTheSavedGame("cave");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(viewState("cave"), "1");
    EXPECT_TRUE(trigger("cave", 1)->isDead());
    EXPECT_TRUE(carries("oil_can"));
    EXPECT_EQ(pixelUnder(1), kGoal) << std::hex << pixelUnder(1);
    // The music plays at the level the player set.
    EXPECT_FLOAT_EQ(QN::SoundManager::getInstance()->getGroupVolume(QN::kSoundGroupMusic), musicGroup);
    EXPECT_GT(musicHeard(), 0.001);
    // The game goes on taking the player's clicks: the way back out of the cave.
    clickTrigger(0);
    ASSERT_TRUE(settleFully("forest"));
}

}  // namespace
