// The title screen: play or continue, options, profiles, credits and exit, with the menu
// music and the player's name on screen. It owns every dialog of the menu.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/singleton.h"
#include "game_message_dispatcher.h"
#include "i_app_state.h"
#include "ui_commands.h"

namespace QN {
class UIWidget;
}  // namespace QN

namespace SG {
class TextSceneNode;
}

namespace HOG {

// Declarations are enough here because the header only holds and returns pointers to these
// windows. Code that calls into one must include its own header.
class DifficultSelectionWindow;
class EnterProfileNameWindow;
class InfoMessageBox;
class OptionsWindow;
class UserDialog;

// One object plays three parts through its bases: a singleton, an app state run through the
// overridden load, activate, update and render calls, and a listener for game messages. Copying is
// deleted, so there is one owner for the dialogs held below.
class MainMenu : public QN::Singleton<MainMenu>, public IAppState, public GameMessageListener {
public:
    static constexpr const char* kConfigName = "main_menu_config_xml";
    static constexpr const char* kMusicName = "menu_sound";

    MainMenu();
    // Must be defined where the dialog classes are complete: the unique_ptr members delete them,
    // and here they are only declared.
    ~MainMenu() override;
    MainMenu(const MainMenu&) = delete;
    MainMenu& operator=(const MainMenu&) = delete;

    const char* getName() const override { return "MainMenu"; }
    void update(float dt) override;
    void render() override;
    void load() override;
    void unload() override;
    void onActivate() override;
    void onDeactivate() override;

    void play();
    void startGame();
    void openOptions();
    void openExitDialog();
    void openProfileDialog();
    void showMoreGames() {}
    void marketingButtonPushed();
    void confirmExitDialog_btnOkClicked();
    void confirmExitDialog_btnCancelClicked();
    void confirmRestartDialog_btnOkClicked();
    void confirmRestartDialog_btnCancelClicked();

    // These getters lend plain pointers that the caller must not delete. Each can be null, since
    // the members start that way, so test before use.
    QN::UIWidget* getWindow() const { return mWindow; }
    SG::TextSceneNode* getPlayerNameNode() const { return mPlayerName; }
    OptionsWindow* getOptionsWindow() const { return mOptions.get(); }
    DifficultSelectionWindow* getDifficultyWindow() const { return mDifficulty.get(); }
    EnterProfileNameWindow* getProfileNameWindow() const { return mProfileName.get(); }
    EnterProfileNameWindow* getFirstRunNameWindow() const { return mFirstRunName.get(); }
    UserDialog* getUserDialog() const { return mUserDialog.get(); }
    InfoMessageBox* getInfoBox() const { return mInfoBox.get(); }
    QN::UIWidget* getExitDialog() const { return mExitDialog; }
    QN::UIWidget* getRestartDialog() const { return mRestartDialog; }
    QN::UIWidget* getShowcase() const { return mShowcase; }
    bool isMusicStarted() const { return mMusicStarted != 0; }
    bool startsAfterMessage() const { return mStartAfterMessage != 0; }
    // The commands this menu registered and still holds, by name.
    std::vector<std::string> getRegisteredBinders() const;
    // Points into the menu's own buffer: it lives as long as the menu, and its text changes if the
    // buffer is rewritten.
    const char* getPlayAction() const { return mPlayAction; }
    const char* getMainWindowScript() const { return mMainWindowScript; }

private:
    void readConfig();
    void registerDialogBinders();
    void applyProfileVolumes();
    void checkFirstRun();
    void updateMarketingButtons();
    void loadShowcase();
    // The action must be a MainMenu method with no arguments and no result, which is the shape the
    // dialog button handlers above share.
    void registerBinder(const char* name, void (MainMenu::*action)());
    void unregisterBinders();

    // Each buffer holds 127 characters and the closing zero. The braces clear it, so it reads as
    // an empty string until it is filled.
    char mMainWindowScript[128] = {};
    char mMainWindowTable[128] = {};
    char mPlayAction[128] = {};
    char mOptionsAction[128] = {};
    char mExitAction[128] = {};
    char mProfileAction[128] = {};
    char mMoreGamesAction[128] = {};
    char mMoreGamesButton[128] = {};
    char mMoreGamesNode[128] = {};
    // A plain pointer: destroying the menu does not free the widget by itself, unlike the dialogs
    // held by unique_ptr below.
    QN::UIWidget* mWindow = nullptr;
    SG::TextSceneNode* mPlayerName = nullptr;
    // Members are destroyed in reverse order, so the command set at the end goes before these
    // dialogs, and this one goes last of them.
    std::unique_ptr<OptionsWindow> mOptions;
    std::unique_ptr<DifficultSelectionWindow> mDifficulty;
    std::unique_ptr<EnterProfileNameWindow> mProfileName;
    std::unique_ptr<EnterProfileNameWindow> mFirstRunName;
    std::unique_ptr<UserDialog> mUserDialog;
    std::unique_ptr<InfoMessageBox> mInfoBox;
    QN::UIWidget* mExitDialog = nullptr;
    QN::UIWidget* mRestartDialog = nullptr;
    // The toolkit showcase the Toolkit button shows: loaded once, kept across visits.
    QN::UIWidget* mShowcase = nullptr;
    uint8_t mMusicStarted = 0;
    float mMusicTimer = 0.0f;
    uint8_t mStartAfterMessage = 0;
    // These four flags start at 1, so each counts as visible until something clears it.
    uint8_t mMoreGamesVisible = 1;
    uint8_t mRateVisible = 1;
    uint8_t mTellFriendsVisible = 1;
    uint8_t mSubscribeVisible = 1;
    // Only registrations that were accepted: a name bound first elsewhere stays theirs.
    UICommandSet mBinders;
};

}  // namespace HOG
