// The window that asks for a player's name: opened by the profile dialog's Create and,
// on the first run, by the main menu.
#pragma once

#include <cstdint>
#include <string>

#include "ui_commands.h"

namespace QN {
class UIListView;
class UITextEdit;
class UIWidget;
}  // namespace QN

namespace HOG {

class InfoMessageBox;
class MainMenu;
class UserDialog;

class EnterProfileNameWindow {
public:
    EnterProfileNameWindow();
    ~EnterProfileNameWindow();
    EnterProfileNameWindow(const EnterProfileNameWindow&) = delete;
    EnterProfileNameWindow& operator=(const EnterProfileNameWindow&) = delete;

    // Longer texts are cut at 127 characters. The close action is the OK action's name
    // with "Ok" turned into "Close" (or "closeClick" when it has no "Ok"), so that each
    // name window closes itself; "closeClick" stays bound to the window loaded first.
    void setTexts(const char* script, const char* table, const char* okAction);
    void setOwner(MainMenu* owner) { mOwner = owner; }
    // The profile dialog's list, or null for the first-run window.
    void setProfileList(QN::UIListView* list) { mProfileList = list; }
    // The profile dialog and info box that confirm reaches instead of the owner's (tests).
    void setDialogs(UserDialog* userDialog, InfoMessageBox* infoBox) {
        mUserDialog = userDialog;
        mInfoBox = infoBox;
    }

    void load();
    // Destroys the window; the next load builds it again.
    void unload();
    void show();
    // "closeClick" and the close action.
    void close();
    // The OK action.
    void confirm();
    void render();

    bool isLoaded() const { return mLoaded != 0; }
    bool isShown() const { return mShown != 0; }
    const std::u16string& getEnteredName() const { return mEnteredName; }
    QN::UIWidget* getWindow() const { return mWindow; }
    QN::UITextEdit* getTextEdit() const { return mTextEdit; }
    QN::UIListView* getProfileList() const { return mProfileList; }
    const char* getScript() const { return mScript; }
    const char* getTable() const { return mTable; }
    const char* getOkAction() const { return mOkAction; }
    const std::string& getCloseAction() const { return mCloseAction; }

private:
    std::u16string mEnteredName;
    QN::UIWidget* mWindow = nullptr;
    QN::UITextEdit* mTextEdit = nullptr;
    uint8_t mLoaded = 0;
    char mScript[128] = {};
    char mTable[128] = {};
    char mOkAction[128] = {};
    uint8_t mShown = 0;
    MainMenu* mOwner = nullptr;
    QN::UIListView* mProfileList = nullptr;

    void registerBinders();
    void unregisterBinders();
    UserDialog* userDialog() const;
    InfoMessageBox* infoBox() const;

    std::string mCloseAction = "closeClick";
    UserDialog* mUserDialog = nullptr;
    InfoMessageBox* mInfoBox = nullptr;
    // The names this window holds, with its binders.
    UICommandSet mBinders;
};

}  // namespace HOG
