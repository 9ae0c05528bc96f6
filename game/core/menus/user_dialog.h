// The player-profile dialog of the main menu: the list of names with Create, Delete, OK
// and Exit, and the delete confirmation.
#pragma once

#include "ui_commands.h"

namespace QN {
class UIListView;
class UIProgressBar;
class UIWidget;
}  // namespace QN

namespace SG {
class Marker;
}

namespace HOG {

class EnterProfileNameWindow;
class InfoMessageBox;

class UserDialog {
public:
    static constexpr const char* kScript = "user_dialog_ui";
    static constexpr const char* kTable = "UserDialog";
    static constexpr const char* kDeleteScript = "confirm_delete_ui";
    static constexpr const char* kDeleteTable = "ConfirmDeleteDialog";

    // Registers the dialog's binders.
    UserDialog();
    ~UserDialog();
    UserDialog(const UserDialog&) = delete;
    UserDialog& operator=(const UserDialog&) = delete;

    void load();
    void unload();
    // Shows the window with the current player selected (the main menu's Profile action).
    void show();
    // The scroll marker follows the bar (the main menu's update).
    void update(float dt);
    // The window, then the delete confirmation when visible.
    void render();

    void refreshList();
    void selectProfile();
    void applyProfileSettings();

    void create();
    void askDelete();
    void confirmDelete();
    void cancelDelete();
    void accept();
    void exit();

    // The name window and info box that Create and Delete reach instead of the main
    // menu's (tests).
    void setDialogs(EnterProfileNameWindow* nameWindow, InfoMessageBox* infoBox) {
        mNameWindow = nameWindow;
        mInfoBox = infoBox;
    }

    QN::UIWidget* getWindow() const { return mWindow; }
    QN::UIWidget* getDeleteConfirmation() const { return mDeleteConfirmation; }
    QN::UIListView* getProfileList() const { return mProfileList; }
    QN::UIProgressBar* getScrollBar() const { return mScrollBar; }
    SG::Marker* getScrollMarker() const { return mScrollMarker; }

private:
    QN::UIWidget* mWindow = nullptr;
    QN::UIWidget* mDeleteConfirmation = nullptr;
    QN::UIListView* mProfileList = nullptr;
    QN::UIProgressBar* mScrollBar = nullptr;
    SG::Marker* mScrollMarker = nullptr;

    EnterProfileNameWindow* nameWindow() const;
    InfoMessageBox* infoBox() const;
    void hideWindows();

    EnterProfileNameWindow* mNameWindow = nullptr;
    InfoMessageBox* mInfoBox = nullptr;
    // The names this dialog holds, with its binders.
    UICommandSet mBinders;
};

}  // namespace HOG
