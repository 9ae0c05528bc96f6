// The pause menu of the game: resume, the options and the way back to the main menu.
// While it is open the game is busy, view changes are locked, the distortion pass is off
// and the HUD takes no input; opening and closing undo each other exactly.
#pragma once

#include <cstdint>
#include <memory>

#include "game_message_dispatcher.h"
#include "ui_commands.h"

namespace QN {
class UIWidget;
}

namespace HOG {

class InGameUIHost;
class OptionsWindow;

class InGameMenu : public GameMessageListener {
public:
    // The logical name has no "_xml" ending; the section is the main menu's.
    static constexpr const char* kConfigName = "ingame_menu_config";
    static constexpr const char* kConfigSection = "MainMenuConfig";
    static constexpr const char* kOptionsScript = "ingame_options_ui";
    static constexpr const char* kOptionsTable = "OptionsWindow";

    // The host outlives the menu; messages go out through the messenger's dispatcher.
    InGameMenu(InGameUIHost& host, GameMessageListener& messenger);
    ~InGameMenu() override;

    void loadConfig();
    // Once; without its window script the windows stay not created.
    void createWindows();
    // The opening steps of the HUD's "menuClicked"; nothing without the windows.
    void open();
    // Nothing while the menu is not open.
    void hideWindow();
    void showOptions();
    void exitGame();
    void update(float dt);
    // The menu window, then the options window with its difficulty window.
    void render();

    bool hasWindows() const { return mWindowsCreated != 0; }
    bool isShown() const { return mShown != 0; }
    QN::UIWidget* getWindow() const { return mWindow; }
    OptionsWindow* getOptionsWindow() const { return mOptions.get(); }
    const char* getMenuFile() const { return mMenuFile; }
    const char* getMenuTable() const { return mMenuTable; }
    const char* getOptionsFile() const { return mOptionsFile; }
    const char* getOptionsTable() const { return mOptionsTable; }

private:
    // The steps hideWindow and exitGame share.
    void close();

    InGameUIHost& mHost;
    GameMessageListener& mMessenger;
    QN::UIWidget* mWindow = nullptr;
    std::unique_ptr<OptionsWindow> mOptions;
    uint8_t mWindowsCreated = 0;
    uint8_t mShown = 0;
    char mMenuFile[128] = {};
    char mMenuTable[128] = {};
    char mOptionsFile[128] = {};
    char mOptionsTable[128] = {};
    UICommandSet mCommands;
};

}  // namespace HOG
