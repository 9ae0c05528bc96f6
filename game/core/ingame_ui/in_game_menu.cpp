/*
 * Runs the pause menu's window, the commands of its buttons and the options window it owns.
 * loadConfig comes first, since createWindows builds the window from the script and table names
 * copied there, and open does nothing until createWindows has succeeded. mShown pairs each open
 * with one close, which gives back the busy share and the view change lock and sends the closing
 * message. Every frame, update advances the options window and render draws the menu with the
 * options over it.
 */
#include "ingame_ui/in_game_menu.h"

#include <string>

#include "app_state_manager.h"
#include "data_readers/xml_data_reader.h"
#include "drawing/render_system.h"
#include "game.h"
#include "game_state/base_area_trigger.h"
#include "ingame_ui/in_game_ui.h"
#include "menus/options_window.h"
#include "profile_system.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace HOG {

namespace {

const UICommand<InGameMenu> kCommands[] = {
    {"hideWindow", &InGameMenu::hideWindow},
    {"showOptions", &InGameMenu::showOptions},
    {"exitGame", &InGameMenu::exitGame},
};

void setDistortion(bool enabled) {
    if (QN::RenderSystem* render = QN::RenderSystem::getInstancePtr()) render->setDistortionEnabled(enabled);
}

}  // namespace

InGameMenu::InGameMenu(InGameUIHost& host, GameMessageListener& messenger)
    : mHost(host), mMessenger(messenger), mOptions(std::make_unique<OptionsWindow>()) {}

InGameMenu::~InGameMenu() {
    if (mWindowsCreated != 0) {
        mOptions->unload();
        if (QN::UIManager* ui = QN::UIManager::getInstancePtr()) ui->destroyWidget(mWindow);
    }
    mCommands.removeAll();
}

void InGameMenu::loadConfig() {
    QN::XmlDataReader reader;
    if (!reader.load(kConfigName, "default") || !reader.openTable(kConfigSection)) return;
    std::string value;
    const struct {
        const char* key;
        char* field;
    } keys[] = {
        {"UIInGameMenuFile", mMenuFile},
        {"UIInGameMenuTable", mMenuTable},
        {"UIOptionsFile", mOptionsFile},
        {"UIOptionsTable", mOptionsTable},
    };
    // Every copy is bounded by the size of mMenuFile, so the four fields must keep one common
    // size, now 128 bytes. value is emptied each round so that no text of one key can carry over
    // to the next.
    for (const auto& key : keys) {
        value.clear();
        reader.getString(key.key, &value);
        copyFixedText(key.field, sizeof(mMenuFile), value.c_str());
    }
    mOptions->setTexts(mOptionsFile, mOptionsTable);
}

void InGameMenu::createWindows() {
    if (mWindowsCreated != 0) return;
    // Before the script is built, whose buttons name them; they stay while the menu lives.
    if (mCommands.size() == 0) mCommands.add(this, kCommands);
    mWindow = loadOwnerDrawnWindow(mMenuFile, mMenuTable);
    if (mWindow == nullptr) return;
    mWindow->hideForcibly();
    // These constants replace the names loadConfig gave to mOptions; mOptionsFile and
    // mOptionsTable keep the config's names for their getters. Texts and prefix are set before
    // load.
    mOptions->setTexts(kOptionsScript, kOptionsTable);
    mOptions->setPrefix(OptionsWindow::kInGamePrefix);
    mOptions->load();
    // Set last: a window that failed to load leaves it 0, so a later call tries again, and the
    // size test above keeps the commands from being added twice.
    mWindowsCreated = 1;
}

void InGameMenu::open() {
    // Without its window nothing may hold the game: there would be no way to close it.
    if (mWindowsCreated == 0 || mShown != 0) return;
    setDistortion(false);
    mWindow->hideForcibly();
    mWindow->show();
    mShown = 1;
    mHost.setBusy(Game::kBusyMenu, true);
    mMessenger.sendMessage(GameMessage(GMT_INGAME_MENU_OPENED));
    mHost.raiseViewChangeLock();
}

void InGameMenu::close() {
    mMessenger.sendMessage(GameMessage(GMT_INGAME_MENU_CLOSED));
    mHost.lowerViewChangeLock();
    if (mWindowsCreated != 0) {
        mWindow->hide();
        setDistortion(true);
    }
    mShown = 0;
    mHost.setBusy(Game::kBusyMenu, false);
}

void InGameMenu::hideWindow() {
    // A close without its open would take another holder's share of the lock.
    if (mShown == 0) return;
    close();
}

void InGameMenu::showOptions() {
    mOptions->setOpenedFromMainMenu(false);
    if (mOptions->isLoaded()) mOptions->open();
}

void InGameMenu::exitGame() {
    // Closed first, so that the lock and the busy share are given back before the state changes.
    if (mShown != 0) close();
    if (ProfileSystem* profiles = ProfileSystem::getInstancePtr()) profiles->saveProfileList();
    // Leaving the game's state saves the game.
    if (AppStateManager* states = AppStateManager::getInstancePtr()) states->setState("MainMenu");
}

void InGameMenu::update(float dt) { mOptions->update(dt); }

void InGameMenu::render() {
    if (mWindow != nullptr) mWindow->render(true);
    if (mOptions->isLoaded()) mOptions->render();
}

}  // namespace HOG
