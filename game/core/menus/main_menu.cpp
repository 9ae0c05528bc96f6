/*
 * Runs the main menu: it loads the menu window and the dialogs around it, binds their button
 * commands to methods, and decides how a game is started. load reads the configuration first,
 * because the window files and command names come from it, and unload undoes both windows and
 * bindings. onActivate and onDeactivate show and hide the windows and hand the music over between
 * states, with the credits as a special case. play leads to the restart dialog, to a message about
 * a damaged save, or to startGame, which opens the difficulty choice or enters the game directly.
 */
#include "menus/main_menu.h"

#include <cstring>
#include <string>

#include "app_state_manager.h"
#include "data_readers/xml_data_reader.h"
#include "foundation/log_system.h"
#include "demo_windows.h"
#include "game_application.h"
#include "menus/authors_movie.h"
#include "menus/difficult_selection_window.h"
#include "menus/enter_profile_name_window.h"
#include "marketing_tools.h"
#include "menus/info_message_box.h"
#include "menus/options_window.h"
#include "menus/user_dialog.h"
#include "particles/particle_system.h"
#include "profile_system.h"
#include "save_load_game_progress_system.h"
#include "scene/scene_node.h"
#include "scene/text_scene_node.h"
#include "sound_system/sound_manager.h"
#include "sound_system/sound_params.h"
#include "ui/ui_manager.h"
#include "ui/ui_scene_node.h"
#include "ui/ui_widget.h"

namespace HOG {

namespace {

constexpr const char* kCreditsState = "AuthorsMovie";
constexpr int kMusicGroup = 1;
constexpr float kMusicDelay = 1.0f;

// The names the demo's configuration gives, kept when the file or a key is missing, so a
// damaged configuration still leaves a menu that can be played and left.
struct ConfigKey {
    const char* key;
    const char* fallback;
};

// strncpy adds no terminator when the source fills the space, so the last byte is set by hand.
// Texts longer than 127 characters are cut.
void copyText(char (&to)[128], const std::string& from) {
    std::strncpy(to, from.c_str(), sizeof(to) - 1);
    to[sizeof(to) - 1] = '\0';
}

PlayerProfile* currentProfile() {
    ProfileSystem* profiles = ProfileSystem::getInstancePtr();
    return profiles != nullptr ? profiles->getCurrentProfile() : nullptr;
}

// Gives an empty string for no state, so the strcmp calls on the result never receive null.
const char* stateName(const IAppState* state) { return state != nullptr ? state->getName() : ""; }

void setDialogText(QN::UIWidget* dialog, const char* key) {
    SG::ISceneNode* scene = QN::findWindowScene(dialog);
    SG::ISceneNode* node = scene != nullptr ? scene->findByPath("/root_group/text") : nullptr;
    // The cast gives null both for a missing node and for one that is not a text, so a dialog with
    // a different layout keeps its own wording.
    if (auto* text = dynamic_cast<SG::TextSceneNode*>(node)) text->setText(key);
}

// The loading screen stays under the menu, so its backdrop is there while the title fades in.
SG::ISceneNode* loadingScene() {
    GameApplication* application = GameApplication::getInstancePtr();
    return application != nullptr ? application->getLoadingScene() : nullptr;
}

void renderWindow(QN::UIWidget* window) {
    if (window != nullptr) window->render(true);
}

}  // namespace

MainMenu::MainMenu()
    : mOptions(std::make_unique<OptionsWindow>()),
      mDifficulty(std::make_unique<DifficultSelectionWindow>()),
      mProfileName(std::make_unique<EnterProfileNameWindow>()),
      mFirstRunName(std::make_unique<EnterProfileNameWindow>()),
      mUserDialog(std::make_unique<UserDialog>()),
      mInfoBox(std::make_unique<InfoMessageBox>()) {
    // OK in this menu's difficulty window enters the game instead of merely storing the choice.
    mDifficulty->setStartsTheGame(true);
}

MainMenu::~MainMenu() { unload(); }

void MainMenu::readConfig() {
    // Matches kMenuKeys entry for entry: texts[i] receives the value of kMenuKeys[i]. A new key
    // needs its buffer at the same position in this list.
    char(*const texts[])[128] = {&mMainWindowScript, &mMainWindowTable, &mPlayAction,
                                 &mOptionsAction,    &mExitAction,      &mProfileAction,
                                 &mMoreGamesAction,  &mMoreGamesButton, &mMoreGamesNode};
    static constexpr ConfigKey kMenuKeys[] = {
        {"UIMainMenuFile", "main_menu_ui"},
        {"UIMainMenuTable", "MainMenu"},
        {"UIPlayBtnAction", "mainMenu_btnPlayClicked"},
        {"UIOptionsBtnAction", "mainMenu_btnOptionsClicked"},
        {"UIExitBtnAction", "mainMenu_btnExitClicked"},
        {"UIProfileBtnAction", "mainMenu_btnProfileClicked"},
        {"UIMoreGamesBtnAction", "mainMenu_btnMoreGamesClicked"},
        {"UIMoreGamesButton", "MoreGamesButton"},
        {"UIMoreGamesNode", "more_games"},
    };
    // The setTexts calls below pick these by position: 0 and 1 for the options, 2 to 4 for the
    // profile name window, 5 to 7 for the first-run one. Inserting a key in the middle shifts
    // every index after it.
    static constexpr ConfigKey kWindowKeys[] = {
        {"UIOptionsWidnowFile", "options_ui"},
        {"UIOptionsWidnowTable", "OptionsWindow"},
        {"UIEnterProfileNameFILE", "enter_profile_name_ui"},
        {"UIEnterProfileNameTable", "EnterProfileName"},
        {"UIOKAction", "enterProfileName_btnOkClicked"},
        {"UIFirstEnterProfileNameFILE", "first_enter_profile_name_ui"},
        {"UIFirstEnterProfileNameTable", "FirstEnterProfileName"},
        {"UIFirstOKAction", "firstEnterProfileName_btnOkClicked"},
    };
    constexpr size_t kWindowKeyCount = sizeof(kWindowKeys) / sizeof(kWindowKeys[0]);

    QN::XmlDataReader reader;
    const bool loaded = reader.load(kConfigName, "default") && reader.openTable("MainMenuConfig");
    if (!loaded) QN::log("ERROR: Can't load main menu config file! %s", kConfigName);
    // Falls back for each key on its own, so one missing or empty entry does not discard the rest.
    // If the file did not load, the reader is not asked at all.
    auto read = [&](const ConfigKey& key) {
        std::string value;
        if (!loaded || !reader.getString(key.key, &value) || value.empty()) value = key.fallback;
        return value;
    };
    for (size_t i = 0; i < sizeof(kMenuKeys) / sizeof(kMenuKeys[0]); ++i) copyText(*texts[i], read(kMenuKeys[i]));
    std::string window[kWindowKeyCount];
    for (size_t i = 0; i < kWindowKeyCount; ++i) window[i] = read(kWindowKeys[i]);
    mOptions->setTexts(window[0].c_str(), window[1].c_str());
    mProfileName->setTexts(window[2].c_str(), window[3].c_str(), window[4].c_str());
    mFirstRunName->setTexts(window[5].c_str(), window[6].c_str(), window[7].c_str());
}

void MainMenu::registerBinder(const char* name, void (MainMenu::*action)()) {
    if (name != nullptr) mBinders.add(this, name, action);
}

void MainMenu::unregisterBinders() { mBinders.removeAll(); }

std::vector<std::string> MainMenu::getRegisteredBinders() const { return mBinders.names(); }

void MainMenu::registerDialogBinders() {
    registerBinder("confirmExitDialog_btnOkClicked", &MainMenu::confirmExitDialog_btnOkClicked);
    registerBinder("confirmExitDialog_btnCancelClicked", &MainMenu::confirmExitDialog_btnCancelClicked);
    registerBinder("confirmRestartDialog_btnCancelClicked", &MainMenu::confirmRestartDialog_btnCancelClicked);
    registerBinder("confirmRestartDialog_btnOkClicked", &MainMenu::confirmRestartDialog_btnOkClicked);
}

// The order matters in several places: the configuration supplies the names bound and loaded
// below, and each window gets its texts and prefix before its own load, which uses them.
void MainMenu::load() {
    readConfig();
    registerBinder(mPlayAction, &MainMenu::play);
    registerBinder(mOptionsAction, &MainMenu::openOptions);
    registerBinder(mExitAction, &MainMenu::openExitDialog);
    registerBinder(mProfileAction, &MainMenu::openProfileDialog);
    registerBinder(mMoreGamesAction, &MainMenu::showMoreGames);
    for (const char* name : {"tellFriendsPushed", "subscribePushed", "ratePushed", "banner0Pushed", "banner1Pushed"}) {
        registerBinder(name, &MainMenu::marketingButtonPushed);
    }
    registerDialogBinders();

    QN::UIManager* ui = QN::UIManager::getInstance();
    mWindow = ui->loadUI(mMainWindowScript, mMainWindowTable, nullptr, "default");
    mOptions->setPrefix(OptionsWindow::kMainMenuPrefix);
    mOptions->load();
    mDifficulty->setTexts("selectdiff_ui", "selectdif_window");
    // Gives the window the commands "MMDiffHide" and "MMDiffOK", apart from those of difficulty
    // windows with another prefix.
    mDifficulty->setPrefix("MMDiff");
    mDifficulty->load();
    // The profile name window loads first and so gets the shared "closeClick"; the first-run
    // window closes through its own derived action. The owner can be set after load because it is
    // first needed in confirm.
    for (EnterProfileNameWindow* window : {mProfileName.get(), mFirstRunName.get()}) {
        window->load();
        window->setOwner(this);
    }
    applyProfileVolumes();
    mUserDialog->load();
    mInfoBox->load();

    SG::ISceneNode* scene = QN::findWindowScene(mWindow);
    // Found once and kept for update. The node belongs to the window's scene, so unload must clear
    // this pointer together with the window.
    mPlayerName = scene != nullptr ? dynamic_cast<SG::TextSceneNode*>(scene->findChild("player_name")) : nullptr;

    // Both confirmation dialogs are optional: each later use checks for null, so the menu also
    // works without them.
    mExitDialog = ui->tryLoadUI("confirm_exit_ui", "ConfirmExitDialog", nullptr, "default");
    if (mExitDialog != nullptr) {
        mExitDialog->show();
        mExitDialog->hideForcibly();
        setDialogText(mExitDialog, "conf_exit");
    }
    mRestartDialog = ui->tryLoadUI("confirm_restart_ui", "ConfirmRestartDialog", nullptr, "default");
    if (mRestartDialog != nullptr) {
        mRestartDialog->hideForcibly();
        setDialogText(mRestartDialog, "restart_text");
    }
    updateMarketingButtons();
    loadShowcase();
}

void MainMenu::loadShowcase() {
    // The application loads the showcase once, with the commands its windows call.
    GameApplication* application = GameApplication::getInstancePtr();
    HOG::DemoWindows* showcase = application != nullptr ? application->getDemoWindows() : nullptr;
    // Borrowed from the application: the menu hides this window but does not destroy it in unload.
    mShowcase = showcase != nullptr ? showcase->getWindow() : nullptr;
    if (mShowcase != nullptr) mShowcase->hideForcibly();
}

void MainMenu::updateMarketingButtons() {
    if (mWindow == nullptr) return;
    // Cleared before the table is built, because the table copies the values. A flag set after
    // that would not reach its widget. As it stands, all six widgets are hidden.
    mMoreGamesVisible = mRateVisible = mTellFriendsVisible = mSubscribeVisible = 0;
    const std::pair<const char*, uint8_t> widgets[] = {
        {"MoreGamesButton", mMoreGamesVisible},
        {"rateBtn", mRateVisible},
        {"tellFriendsBtn", mTellFriendsVisible},
        {"subscribeBtn", mSubscribeVisible},
        {"banner0", 0},
        {"banner1", 0},
    };
    for (const auto& widget : widgets) {
        if (QN::UIWidget* found = mWindow->findChild(widget.first)) found->setVisible(widget.second != 0);
    }
}

void MainMenu::update(float dt) {
    if (SG::ISceneNode* scene = loadingScene()) scene->update(dt);
    // Completes the path begun in play: the game starts once the player has dismissed the
    // damaged-save message. The flag is cleared first, so startGame runs once per message.
    if (mStartAfterMessage != 0 && mInfoBox->isClosed()) {
        mStartAfterMessage = 0;
        startGame();
    }
    if (mMusicStarted == 0) {
        // The tune starts when a full second has built up; with a dt of 0.4 that is the third
        // update, at 1.2. If there is no sound manager yet, the timer keeps running and each
        // update tries again.
        mMusicTimer += dt;
        QN::SoundManager* sounds = QN::SoundManager::getInstancePtr();
        if (mMusicTimer >= kMusicDelay && sounds != nullptr) {
            // An id of 0 means the tune is not loaded yet, so an already loaded one is reused.
            int id = sounds->findSound(kMusicName);
            if (id == 0) id = sounds->loadSound(QN::SoundParams(kMusicName, kMusicGroup, 1.0f, true, 0));
            QN::log("MAIN MENU SOUND HANDLE = %i", id);
            sounds->createAndPlay(id);
            mMusicTimer = 0.0f;
            mMusicStarted = 1;
        }
    }
    if (mPlayerName != nullptr) {
        const PlayerProfile* profile = currentProfile();
        // Without a current profile the name is empty, which clears the text left by the previous
        // one.
        const std::u16string name = profile != nullptr ? profile->mName : std::u16string();
        // Setting a text marks its layout dirty; the same name needs no new layout.
        if (name != mPlayerName->getText()) mPlayerName->setWideText(name);
    }
    if (mDifficulty->isShown()) mDifficulty->update();
    if (mOptions->isShown()) mOptions->update(dt);
    // The exit and restart dialogs advance with every other window in the UI manager.
    mUserDialog->update(dt);
}

// Draws from back to front. The info box comes after the name windows, so a message such as
// "empty_name" covers the window that caused it, and the exit and restart dialogs lie above both.
void MainMenu::render() {
    if (SG::ISceneNode* scene = loadingScene()) scene->renderTree();
    renderWindow(mWindow);
    if (mOptions->isLoaded()) mOptions->render();
    if (mDifficulty->isShown()) renderWindow(mDifficulty->getWindow());
    mUserDialog->render();
    mProfileName->render();
    mFirstRunName->render();
    mInfoBox->render();
    renderWindow(mExitDialog);
    renderWindow(mRestartDialog);
    // Windows the menu does not own (the toolkit showcase its button opens) go on top;
    // the manager then clears every window's drawn mark.
    QN::UIManager::getInstance()->render();
}

// Shows the window, then any first-run or damage notice, and deals with the music last, because
// the return from the credits leaves early.
void MainMenu::onActivate() {
    if (mWindow != nullptr) {
        mWindow->hideForcibly();
        mWindow->show();
    }
    checkFirstRun();
    ProfileSystem* profiles = ProfileSystem::getInstancePtr();
    if (profiles != nullptr && profiles->isDamaged()) {
        mInfoBox->showMessage("loading_failed");
        // Clearing the mark keeps the message from coming back at each return to the menu.
        profiles->clearDamaged();
    }
    AppStateManager* states = AppStateManager::getInstancePtr();
    if (states != nullptr && std::strcmp(stateName(states->getPreviousState()), kCreditsState) == 0) {
        // The menu's own tune goes on as it was; the one the credits started coming from the
        // game must not get a second copy.
        auto* credits = dynamic_cast<AuthorsMovie*>(states->getPreviousState());
        if (credits != nullptr && credits->startedMenuMusic()) mMusicStarted = 1;
        return;
    }
    if (QN::SoundManager* sounds = QN::SoundManager::getInstancePtr())
        sounds->startVolumeFilterAllGroups(0.0f, 1.0f, 3.0f);
    // Has update start the tune again after the delay. The early return above skips this when
    // coming from the credits, since the music was left running.
    mMusicTimer = 0.0f;
    mMusicStarted = 0;
}

// A single profile that has not been created by the player marks the first run.
// EnterProfileNameWindow::show makes the same test to offer the default name, so the two
// conditions must stay in step.
void MainMenu::checkFirstRun() {
    ProfileSystem* profiles = ProfileSystem::getInstancePtr();
    if (profiles == nullptr || profiles->getProfileCount() != 1) return;
    const PlayerProfile* only = profiles->getProfile(0);
    if (only != nullptr && only->mCreated == 0) mFirstRunName->show();
}

void MainMenu::onDeactivate() {
    if (mWindow != nullptr) mWindow->hide();
    if (mOptions->isShown() && mOptions->getWindow() != nullptr) mOptions->getWindow()->hide();
    // DifficultSelectionWindow::confirm relies on this: when it starts the game it leaves its
    // window open and its shown flag set, and both are reset here.
    if (mDifficulty->isShown()) {
        if (mDifficulty->getWindow() != nullptr) mDifficulty->getWindow()->hideForcibly();
        mDifficulty->setShown(false);
    }
    if (mProfileName->isLoaded() && mProfileName->isShown()) mProfileName->close();
    if (mExitDialog != nullptr && mExitDialog->isVisible()) mExitDialog->hide();
    if (mShowcase != nullptr) mShowcase->hideForcibly();
    AppStateManager* states = AppStateManager::getInstancePtr();
    const char* next = states != nullptr ? stateName(states->getNextState()) : "";
    // On the way to the credits the music keeps playing and mMusicStarted stays as it is, so the
    // return finds the tune still marked as started.
    if (std::strcmp(next, kCreditsState) == 0) return;
    if (QN::SoundManager* sounds = QN::SoundManager::getInstancePtr()) {
        // The group is stopped before its sounds are released, so none is still playing when it
        // goes.
        sounds->stopGroup(kMusicGroup);
        sounds->stopVolumeFilters();
        sounds->releaseGroup(kMusicGroup);
    }
    mMusicStarted = 0;
}

// The manager is looked up by pointer, since this also runs from the destructor, when it may no
// longer exist. The window pointers are cleared either way, and mPlayerName goes with them because
// it points into the main window.
void MainMenu::unload() {
    QN::UIManager* ui = QN::UIManager::getInstancePtr();
    if (ui != nullptr) {
        ui->destroyWidget(mWindow);
        ui->destroyWidget(mExitDialog);
        ui->destroyWidget(mRestartDialog);
    }
    mWindow = nullptr;
    mExitDialog = nullptr;
    mRestartDialog = nullptr;
    mPlayerName = nullptr;
    unregisterBinders();
    mOptions->unload();
    mDifficulty->unload();
    mProfileName->unload();
    mFirstRunName->unload();
    mUserDialog->unload();
    mInfoBox->unload();
    if (QN::ParticleSystem* particles = QN::ParticleSystem::getInstancePtr()) {
        particles->clearPrototypes();
        particles->clearFreeEffects();
    }
}

void MainMenu::applyProfileVolumes() {
    if (const PlayerProfile* profile = currentProfile()) profile->applySoundVolumes();
}

// A completed game has to be restarted through the dialog first. Otherwise the save is checked,
// and a result of 1 delays the start until the player has read the message.
void MainMenu::play() {
    PlayerProfile* profile = currentProfile();
    if (profile == nullptr) return;
    if (profile->mOptions.gameCompleted != 0) {
        if (mRestartDialog != nullptr) mRestartDialog->show();
        return;
    }
    if (SaveLoadGameProgressSystem::checkSaveGame() == 1) {
        mInfoBox->showMessage("loading_failed");
        // Makes the delayed startGame take the difficulty branch, as for a new game, instead of
        // entering the game directly.
        profile->mGameBegin = 1;
        mStartAfterMessage = 1;
        return;
    }
    startGame();
}

// Reached from play directly or from update after a message. An mGameBegin of 1 asks for the
// difficulty first, and that window's OK then switches to the game; 0 switches at once. Other
// values do nothing.
void MainMenu::startGame() {
    ProfileSystem* profiles = ProfileSystem::getInstancePtr();
    const PlayerProfile* profile = currentProfile();
    if (profiles == nullptr || profile == nullptr) return;
    QN::log("current profile id = %i\n", profiles->getCurrentIndex());
    QN::log("profile gb = 1\n");
    if (profile->mGameBegin == 1) {
        mDifficulty->setStartsTheGame(true);
        mDifficulty->show();
    } else if (profile->mGameBegin == 0) {
        if (AppStateManager* states = AppStateManager::getInstancePtr()) states->setState("Game");
    }
}

void MainMenu::openOptions() {
    // Set before open, so the options window already knows where it was opened from.
    mOptions->setOpenedFromMainMenu(true);
    if (mOptions->isLoaded()) mOptions->open();
}

void MainMenu::openExitDialog() {
    if (mExitDialog != nullptr) mExitDialog->show();
}

void MainMenu::openProfileDialog() { mUserDialog->show(); }

// The marketing panels are not part of this game: the buttons reach the tools and stop.
void MainMenu::marketingButtonPushed() { MarketingTools::getInstance(); }

// Saves the current profile's options and then the profile list before raising the quit flag, so
// both are written while the application is still running. A negative index means no current
// profile, and then just the list is saved.
void MainMenu::confirmExitDialog_btnOkClicked() {
    if (ProfileSystem* profiles = ProfileSystem::getInstancePtr()) {
        if (profiles->getCurrentIndex() >= 0)
            profiles->saveProfileOptions(static_cast<unsigned>(profiles->getCurrentIndex()));
        profiles->saveProfileList();
    }
    if (GameApplication* application = GameApplication::getInstancePtr()) application->mQuit = 1;
}

void MainMenu::confirmExitDialog_btnCancelClicked() {
    if (mExitDialog != nullptr) mExitDialog->hide();
}

void MainMenu::confirmRestartDialog_btnOkClicked() {
    if (mRestartDialog != nullptr) mRestartDialog->hide();
    // The profile is restarted before the difficulty window is shown, because show takes its
    // starting tick from the profile's options.
    if (ProfileSystem* profiles = ProfileSystem::getInstancePtr()) profiles->restartCurrentProfile();
    mDifficulty->setStartsTheGame(true);
    mDifficulty->show();
}

void MainMenu::confirmRestartDialog_btnCancelClicked() {
    if (mRestartDialog != nullptr) mRestartDialog->hide();
}

}  // namespace HOG
