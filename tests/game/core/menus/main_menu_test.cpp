// The main menu in the running application: its commands and their removal, the menu
// music's start and what the credits and the game do to it, Play on completed and damaged
// games, the exit that rewrites the player files, and a configuration that is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content_io/file_system.h"
#include "demo_play.h"
#include "foundation/lex_binder.h"
#include "log_capture.h"
#include "menus/difficult_selection_window.h"
#include "menus/enter_profile_name_window.h"
#include "menus/info_message_box.h"
#include "menus/main_menu.h"
#include "menus/options_window.h"
#include "menus/user_dialog.h"
#include "profile_system.h"
#include "scene/text_scene_node.h"
#include "sound_fixture.h"
#include "sound_system/sound_manager.h"
#include "ui/ui_scene_node.h"
#include "ui/ui_text_edit.h"

namespace {

namespace fs = std::filesystem;

// Every command the menu registers: the configured five, the marketing five and the four
// of the confirmations.
const std::vector<std::string> kMenuCommands = {
    "mainMenu_btnPlayClicked",
    "mainMenu_btnOptionsClicked",
    "mainMenu_btnExitClicked",
    "mainMenu_btnProfileClicked",
    "mainMenu_btnMoreGamesClicked",
    "tellFriendsPushed",
    "subscribePushed",
    "ratePushed",
    "banner0Pushed",
    "banner1Pushed",
    "confirmExitDialog_btnOkClicked",
    "confirmExitDialog_btnCancelClicked",
    "confirmRestartDialog_btnCancelClicked",
    "confirmRestartDialog_btnOkClicked",
};

// The profile dialog's Create (content/zip/ui/user_dialog.lua).
constexpr int kUserDialogCreateX = 438, kUserDialogY = 514;

constexpr const char* kMusicLine = "MAIN MENU SOUND HANDLE = ";
// The menu music's tone (content/sounds.cmake).
constexpr double kMusicFrequency = 294.0;

void doNothing() {}

class MainMenuTest : public testsupport::DemoPlayTest {
protected:
    // The application started, its first state not yet updated: the menu loads in the
    // first frame.
    void start() {
        startTheApplication();
        ASSERT_FALSE(HasFatalFailure());
        mLog = std::make_unique<LogCapture>();
    }
    // Started with the player "Ann" already created, so no first-run name window covers
    // the menu.
    void startWithAPlayer() {
        start();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(profiles().createProfile(u"Ann"));
    }
    void startInTheMenu() {
        startWithAPlayer();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(reachMainMenu());
    }
    HOG::MainMenu& menu() { return *HOG::MainMenu::getInstance(); }
    HOG::ProfileSystem& profiles() { return mGame->getProfiles(); }
    void setState(const char* name) { HOG::AppStateManager::getInstance()->setState(name); }
    int musicStarts() const {
        const std::vector<std::string> lines = mLog->lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [](const std::string& line) { return line.rfind(kMusicLine, 0) == 0; }));
    }
    bool anyGroupFiltered() {
        QN::SoundManager* sounds = QN::SoundManager::getInstance();
        for (int group = 0; group < QN::SoundManager::kGroupCount; ++group) {
            if (sounds->getVolumeFilter(group).active) return true;
        }
        return false;
    }
    // How loud the menu's tune is on the device now, its fade left out.
    double musicLevel() {
        QN::SoundManager* sounds = QN::SoundManager::getInstance();
        sounds->stopVolumeFilters();
        return soundtest::toneLevel(soundtest::render(*sounds, 4410), kMusicFrequency);
    }
    // Frames from now until the menu music starts, at most maxFrames.
    int framesUntilMusic(int maxFrames) {
        int frames = 0;
        while (!menu().isMusicStarted() && frames < maxFrames) {
            frame(10, 10, false);
            ++frames;
        }
        return frames;
    }
    bool visible(QN::UIWidget* window) { return window != nullptr && window->isVisible(); }
    // A save game of some bytes for the current profile.
    std::string writeSave(const std::string& bytes) {
        const std::string path = profiles().getSaveGamePath(static_cast<unsigned>(profiles().getCurrentIndex()));
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Set before the application opens its device.
    soundtest::LoopbackDevice mLoopback;
    std::unique_ptr<LogCapture> mLog;
};

TEST_F(MainMenuTest, EveryCommandIsRegisteredAtEachLoadAndNoneIsLeftAfterAnUnload) {
    start();
    QN::LexBindedFunctionManager* binders = QN::LexBindedFunctionManager::getInstance();
    // A name another component holds first stays theirs, through the menu's load and unload.
    auto* theirs = new QN::LexBinder<MainMenuTest>(&doNothing);
    ASSERT_TRUE(binders->registerFunction("ratePushed", theirs));
    std::vector<std::string> ours = kMenuCommands;
    ours.erase(std::find(ours.begin(), ours.end(), "ratePushed"));
    ASSERT_TRUE(reachMainMenu());

    for (int visit = 0; visit < 2; ++visit) {
        std::vector<std::string> held = menu().getRegisteredBinders();
        std::sort(held.begin(), held.end());
        std::vector<std::string> expected = ours;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(held, expected) << "visit " << visit;
        for (const std::string& name : kMenuCommands) EXPECT_NE(binders->findFunction(name), nullptr) << name;
        EXPECT_EQ(binders->findFunction("ratePushed"), theirs);

        // Leaving for the credits unloads the menu.
        setState("AuthorsMovie");
        EXPECT_TRUE(menu().getRegisteredBinders().empty());
        for (const std::string& name : ours) EXPECT_EQ(binders->findFunction(name), nullptr) << name;
        EXPECT_EQ(binders->findFunction("ratePushed"), theirs);
        EXPECT_EQ(menu().getWindow(), nullptr);
        setState("MainMenu");
        ASSERT_NE(menu().getWindow(), nullptr);
    }
    binders->unregisterFunction("ratePushed");
}

// The six marketing widgets are in the window and all hidden; the player's name is on it.
TEST_F(MainMenuTest, TheMarketingWidgetsAreHiddenAndThePlayersNameShows) {
    start();
    ASSERT_TRUE(reachMainMenu());
    // The first run asks for the name.
    typeNameAndOk(menu().getFirstRunNameWindow(), u"Ann");
    ASSERT_FALSE(HasFatalFailure());
    for (const char* name : {"MoreGamesButton", "rateBtn", "tellFriendsBtn", "subscribeBtn", "banner0", "banner1"}) {
        QN::UIWidget* widget = menu().getWindow()->findChild(name);
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_FALSE(widget->isVisibleFlag()) << name;
    }
    ASSERT_NE(menu().getPlayerNameNode(), nullptr);
    EXPECT_EQ(menu().getPlayerNameNode()->getText(), u"Ann");
}

TEST_F(MainMenuTest, TheMusicStartsAfterAWholeSecondOncePerVisitAndTheCreditsKeepIt) {
    startWithAPlayer();
    ASSERT_TRUE(playUntil([] { return isState("MainMenu"); }, 600));
    const int frames = framesUntilMusic(600);
    // A second of 1/60 s frames, the last of which may fall a rounding short of it.
    EXPECT_GE(frames, 60);
    EXPECT_LE(frames, 61);
    EXPECT_EQ(musicStarts(), 1);
    for (int i = 0; i < 120; ++i) frame(10, 10, false);
    EXPECT_EQ(musicStarts(), 1) << "started again in the same visit";
    EXPECT_GT(musicLevel(), 0.01);

    // To the credits by the options window's Credits button and back: the tune goes on, no
    // group is faded and it is not started again.
    clickMenu(kMenuOptionsX, kMenuOptionsY);
    ASSERT_TRUE(menu().getOptionsWindow()->isShown());
    clickChild(menu().getOptionsWindow()->getWindow(), "btn_credits");
    ASSERT_TRUE(isState("AuthorsMovie")) << "the options' Credits button did not open the credits";
    rest();
    clickMenu(kCreditsBackX, kCreditsBackY);
    ASSERT_TRUE(isState("MainMenu")) << "the credits' Back button did not lead back to the menu";
    EXPECT_STREQ(HOG::AppStateManager::getInstance()->getPreviousState()->getName(), "AuthorsMovie");
    EXPECT_FALSE(anyGroupFiltered());
    for (int i = 0; i < 120; ++i) frame(10, 10, false);
    EXPECT_EQ(musicStarts(), 1);
    EXPECT_GT(musicLevel(), 0.01);

    // Into the game, which silences it, and back: every group fades in again and the tune
    // starts a second later.
    playFromTheMainMenu();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(playUntil([] { return isState("Game"); }, 600));
    EXPECT_FALSE(menu().isMusicStarted());
    skipMovies();
    ASSERT_TRUE(settleOn("location01"));
    // The tune was stopped and let go with the music group.
    EXPECT_EQ(QN::SoundManager::getInstance()->findSound(HOG::MainMenu::kMusicName), 0);
    setState("MainMenu");
    EXPECT_TRUE(anyGroupFiltered());
    EXPECT_FALSE(menu().isMusicStarted());
    EXPECT_GE(framesUntilMusic(600), 60);
    EXPECT_EQ(musicStarts(), 2);
}

// The credits at the end of the game start the menu's tune themselves; the menu they lead
// to keeps it playing instead of starting a second one over it.
TEST_F(MainMenuTest, TheCreditsAfterTheGameHandTheirTuneToTheMenu) {
    startInTheMenu();
    playFromTheMainMenu();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(playUntil([] { return isState("Game"); }, 600));
    skipMovies();
    ASSERT_TRUE(settleOn("location01"));
    const int before = musicStarts();
    // The end of the game, as the story's last step sets it.
    mGame->mEndOfGame = 1;
    frame(10, 10, false);
    ASSERT_TRUE(isState("AuthorsMovie"));
    EXPECT_EQ(musicStarts(), before + 1);
    rest();
    pressKey(HOG::InGameUI::kEscapeKey);
    ASSERT_TRUE(isState("MainMenu"));
    EXPECT_TRUE(menu().isMusicStarted());
    for (int i = 0; i < 120; ++i) frame(10, 10, false);
    EXPECT_EQ(musicStarts(), before + 1) << "the menu started its tune over the credits' one";
    EXPECT_GT(musicLevel(), 0.01);
}

// Credits opened from the menu before its tune began hand back a menu that still starts it.
TEST_F(MainMenuTest, TheCreditsBeforeTheMenusTuneLeaveItToStart) {
    startWithAPlayer();
    ASSERT_TRUE(playUntil([] { return isState("MainMenu"); }, 600));
    EXPECT_EQ(musicStarts(), 0);
    setState("AuthorsMovie");
    setState("MainMenu");
    EXPECT_FALSE(menu().isMusicStarted());
    EXPECT_LE(framesUntilMusic(600), 61);
    EXPECT_EQ(musicStarts(), 1);
}

// Activation opens the first-run window only while the uncreated placeholder is the one
// profile.
TEST_F(MainMenuTest, TwoCreatedProfilesNeverOpenTheFirstRunWindow) {
    start();
    ASSERT_TRUE(reachMainMenu());
    typeNameAndOk(menu().getFirstRunNameWindow(), u"Ann");
    ASSERT_FALSE(HasFatalFailure());
    // The second player by the profile dialog's Create.
    clickMenu(kMenuProfileX, kMenuProfileY);
    ASSERT_TRUE(visible(menu().getUserDialog()->getWindow()));
    clickMenu(kUserDialogCreateX, kUserDialogY);
    typeNameAndOk(menu().getProfileNameWindow(), u"Bea");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(profiles().getProfileCount(), 2u);
    EXPECT_FALSE(menu().getFirstRunNameWindow()->isShown());
    setState("AuthorsMovie");
    setState("MainMenu");
    rest();
    EXPECT_FALSE(menu().getFirstRunNameWindow()->isShown());
}

// The exit dialog and the showcase are reached with the mouse; Cancel keeps the game.
TEST_F(MainMenuTest, TheMenusWindowsAreReachedWithTheMouse) {
    startInTheMenu();
    ASSERT_FALSE(visible(menu().getExitDialog()));
    clickMenu(kMenuExitX, kMenuExitY);
    ASSERT_TRUE(visible(menu().getExitDialog()));
    SG::ISceneNode* scene = QN::findWindowScene(menu().getExitDialog());
    ASSERT_NE(scene, nullptr);
    auto* question = dynamic_cast<SG::TextSceneNode*>(scene->findByPath("/root_group/text"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->getText(), u"conf_exit");
    // The dialog is modal: the menu's Play under it takes no click.
    clickMenu(kMenuPlayX, kMenuPlayY);
    EXPECT_TRUE(isState("MainMenu"));
    clickMenu(kConfirmCancelX, kConfirmCancelY);
    EXPECT_FALSE(visible(menu().getExitDialog()));
    EXPECT_EQ(mApp->mQuit, 0);

    clickMenu(kMenuToolkitX, kMenuToolkitY);
    EXPECT_TRUE(visible(menu().getShowcase()));
    menu().getShowcase()->hideForcibly();
    rest();

    clickMenu(kMenuOptionsX, kMenuOptionsY);
    EXPECT_TRUE(menu().getOptionsWindow()->isOpenedFromMainMenu());
    ASSERT_TRUE(menu().getOptionsWindow()->isLoaded());
    EXPECT_TRUE(menu().getOptionsWindow()->isShown());
}

TEST_F(MainMenuTest, ConfirmedExitRewritesTheOptionsAndTheProfileListAndQuits) {
    startWithAPlayer();
    const unsigned index = static_cast<unsigned>(profiles().getCurrentIndex());
    const std::string options = profiles().getProfileOptionsPath(index);
    const std::string list = mHome.gameFolder() + "profilelist.dat";
    ASSERT_TRUE(reachMainMenu());
    profiles().getCurrentProfile()->mOptions.musicVolume = 0.25f;
    fs::remove(options);
    fs::remove(list);

    quitFromTheMainMenu();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(fs::exists(options));
    ASSERT_TRUE(fs::exists(list));
    int size = 0;
    std::unique_ptr<uint8_t[]> bytes = profiles().readProfileOptions(index, &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_FLOAT_EQ(HOG::ProfileOptions::fromBytes(bytes.get(), static_cast<size_t>(size)).musicVolume, 0.25f);
    const std::string stored = testfiles::readFile(list);
    std::vector<HOG::StoredProfile> read;
    int32_t current = -1;
    ASSERT_TRUE(HOG::ProfileSystem::decodeProfileList(reinterpret_cast<const uint8_t*>(stored.data()), stored.size(),
                                                      &read, &current));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].name, u"Ann");
}

TEST_F(MainMenuTest, PlayOnACompletedGameAsksToRestartAndItsOkDeletesTheSave) {
    startWithAPlayer();
    HOG::PlayerProfile* profile = profiles().getCurrentProfile();
    profile->mOptions.gameCompleted = 1;
    profile->mGameBegin = 0;
    ASSERT_TRUE(reachMainMenu());
    const std::string save = writeSave(std::string(64, 'x'));

    clickMenu(kMenuPlayX, kMenuPlayY);
    EXPECT_TRUE(isState("MainMenu")) << "a completed game is not continued";
    ASSERT_TRUE(visible(menu().getRestartDialog()));
    // Cancel leaves everything as it was; Play asks again.
    clickMenu(kConfirmCancelX, kConfirmCancelY);
    EXPECT_FALSE(visible(menu().getRestartDialog()));
    EXPECT_TRUE(fs::exists(save));
    clickMenu(kMenuPlayX, kMenuPlayY);
    ASSERT_TRUE(visible(menu().getRestartDialog()));

    clickMenu(kConfirmOkX, kConfirmOkY);
    EXPECT_FALSE(visible(menu().getRestartDialog()));
    EXPECT_FALSE(fs::exists(save));
    EXPECT_EQ(profile->mGameBegin, 1);
    EXPECT_TRUE(isState("MainMenu"));
    EXPECT_TRUE(menu().getDifficultyWindow()->startsTheGame());
    ASSERT_TRUE(menu().getDifficultyWindow()->isLoaded());
    EXPECT_TRUE(menu().getDifficultyWindow()->isShown());
}

TEST_F(MainMenuTest, PlayWithADamagedSaveSaysSoAndClosingTheBoxStartsANewGame) {
    startWithAPlayer();
    HOG::PlayerProfile* profile = profiles().getCurrentProfile();
    profile->mGameBegin = 0;
    ASSERT_TRUE(reachMainMenu());
    writeSave(std::string(64, 'x'));

    clickMenu(kMenuPlayX, kMenuPlayY);
    EXPECT_TRUE(isState("MainMenu")) << "a damaged save is not loaded";
    EXPECT_TRUE(menu().startsAfterMessage());
    EXPECT_EQ(profile->mGameBegin, 1);
    HOG::InfoMessageBox* box = menu().getInfoBox();
    ASSERT_NE(box->getWindow(), nullptr);
    ASSERT_NE(box->getTextNode(), nullptr);
    EXPECT_EQ(box->getTextNode()->getText(), u"loading_failed");
    EXPECT_TRUE(visible(box->getWindow()));
    EXPECT_FALSE(box->isClosed());
    clickChild(box->getWindow(), "btn_ok");
    EXPECT_FALSE(menu().startsAfterMessage());
    EXPECT_TRUE(isState("MainMenu")) << "a new game begins at the difficulty window";
    ASSERT_TRUE(menu().getDifficultyWindow()->isLoaded());
    EXPECT_TRUE(menu().getDifficultyWindow()->isShown());
}

// A configuration the menu cannot read leaves the names the demo's file gives, and the menu
// works with them; the log names the file.
struct BrokenConfig {
    const char* what;
    const char* path;
};
void PrintTo(const BrokenConfig& config, std::ostream* out) { *out << config.what << " (" << config.path << ")"; }
class MainMenuConfigTest : public MainMenuTest, public ::testing::WithParamInterface<BrokenConfig> {};

TEST_P(MainMenuConfigTest, KeepsTheBuiltInNames) {
    startWithAPlayer();
    QN::FileSystem::getInstance()->setPath(HOG::MainMenu::kConfigName, GetParam().path, "default");
    ASSERT_TRUE(reachMainMenu());
    EXPECT_TRUE(mLog->contains("ERROR: Can't load main menu config file! main_menu_config_xml"));
    EXPECT_STREQ(menu().getMainWindowScript(), "main_menu_ui");
    EXPECT_STREQ(menu().getPlayAction(), "mainMenu_btnPlayClicked");
    ASSERT_NE(menu().getWindow(), nullptr);
    clickMenu(kMenuExitX, kMenuExitY);
    EXPECT_TRUE(visible(menu().getExitDialog()));
}

INSTANTIATE_TEST_SUITE_P(Configurations, MainMenuConfigTest,
                         ::testing::Values(BrokenConfig{"Missing", "/config/no_such_menu_config.xml"},
                                           BrokenConfig{"WithoutItsSection", "/config/general_config.xml"},
                                           BrokenConfig{"NotXml", "/readme.txt"}),
                         [](const ::testing::TestParamInfo<BrokenConfig>& info) { return info.param.what; });

}  // namespace
