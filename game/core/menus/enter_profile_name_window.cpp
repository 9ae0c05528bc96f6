/*
 * Asks for a player name and creates a profile from it. load builds the window and places its edit
 * field, show fills in the starting text, and confirm reads the field, creates and saves the
 * profile, refreshes the profile dialog and hides the window. The dialog and message box come from
 * setDialogs or, failing that, from the owning menu, so one of the two must be set before confirm
 * can report anything.
 */
#include "menus/enter_profile_name_window.h"

#include <cstdio>

#include "menus/info_message_box.h"
#include "menus/main_menu.h"
#include "menus/user_dialog.h"
#include "profile_system.h"
#include "scene/scene_node.h"
#include "ui/ui_list_view.h"
#include "ui/ui_manager.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_scene_node.h"
#include "ui/ui_scroll_area.h"
#include "ui/ui_text_edit.h"

namespace HOG {

namespace {

constexpr const char* kSharedCloseAction = "closeClick";

// Taking the array by reference keeps sizeof at 128 rather than the size of a pointer. A null
// source gives an empty text, and snprintf terminates the result even when it cuts it.
void copyText(char (&to)[128], const char* from) { std::snprintf(to, sizeof(to), "%s", from != nullptr ? from : ""); }

}  // namespace

EnterProfileNameWindow::EnterProfileNameWindow() = default;

EnterProfileNameWindow::~EnterProfileNameWindow() { unload(); }

// The close action is derived from the stored copy, after any cut. For example,
// "enterProfileName_btnOkClicked" gives "enterProfileName_btnCloseClicked"; just the first "Ok" is
// replaced.
void EnterProfileNameWindow::setTexts(const char* script, const char* table, const char* okAction) {
    copyText(mScript, script);
    copyText(mTable, table);
    copyText(mOkAction, okAction);
    mCloseAction = mOkAction;
    const size_t ok = mCloseAction.find("Ok");
    mCloseAction = ok == std::string::npos ? kSharedCloseAction : mCloseAction.replace(ok, 2, "Close");
}

void EnterProfileNameWindow::registerBinders() {
    mBinders.add(this, mOkAction, &EnterProfileNameWindow::confirm);
    // A name taken first (the other name window's "closeClick") stays theirs.
    mBinders.add(this, kSharedCloseAction, &EnterProfileNameWindow::close);
    // Skipped when the derived name is the shared one, which has just been offered above.
    if (mCloseAction != kSharedCloseAction) mBinders.add(this, mCloseAction, &EnterProfileNameWindow::close);
}

void EnterProfileNameWindow::unregisterBinders() { mBinders.removeAll(); }

// mLoaded is set only when the window, its edit field and the trigger node are all found. After a
// failure part way the flag stays 0, so show and close do nothing and a later load starts over.
void EnterProfileNameWindow::load() {
    if (mLoaded != 0) return;
    QN::UIManager* ui = QN::UIManager::getInstancePtr();
    if (ui == nullptr) return;
    // A load that failed before left its binders and window behind.
    unload();
    registerBinders();
    mWindow = ui->loadUI(mScript, mTable, nullptr, "default");
    if (mWindow == nullptr) return;
    mWindow->hideForcibly();
    mTextEdit = dynamic_cast<QN::UITextEdit*>(mWindow->findChild("textedit"));
    if (mTextEdit == nullptr) return;
    SG::ISceneNode* scene = QN::findWindowScene(mWindow);
    SG::ISceneNode* trigger = scene != nullptr ? scene->findByPath("/root_group/trigger") : nullptr;
    if (trigger == nullptr) return;
    // The trigger node in the window's scene marks where the edit field belongs, so the field
    // follows the artwork rather than a fixed coordinate.
    mTextEdit->setPosition(trigger->getWorldPosition());
    mTextEdit->setText("");
    mLoaded = 1;
}

void EnterProfileNameWindow::unload() {
    if (mWindow != nullptr) {
        if (QN::UIManager* ui = QN::UIManager::getInstancePtr()) ui->destroyWidget(mWindow);
    }
    unregisterBinders();
    mWindow = nullptr;
    mTextEdit = nullptr;
    mLoaded = 0;
    mShown = 0;
}

void EnterProfileNameWindow::show() {
    if (mLoaded == 0) return;
    ProfileSystem* profiles = ProfileSystem::getInstancePtr();
    const PlayerProfile* only =
        profiles != nullptr && profiles->getProfileCount() == 1 ? profiles->getProfile(0) : nullptr;
    if (only != nullptr && only->mCreated == 0) {
        // The first run offers the translated default name, ready to be kept or erased.
        mTextEdit->setText("#PLAYER");
        mTextEdit->moveCursorToEnd();
    } else {
        mTextEdit->setText("");
    }
    // Hiding first makes show start from the hidden state even if the window is already up.
    mWindow->hideForcibly();
    mWindow->show();
    mShown = 1;
}

void EnterProfileNameWindow::close() {
    if (mLoaded == 0) return;
    mWindow->hide();
    mShown = 0;
}

// A dialog given through setDialogs wins over the owner's; null means neither is there, and
// confirm checks for that.
UserDialog* EnterProfileNameWindow::userDialog() const {
    if (mUserDialog != nullptr) return mUserDialog;
    return mOwner != nullptr ? mOwner->getUserDialog() : nullptr;
}

InfoMessageBox* EnterProfileNameWindow::infoBox() const {
    if (mInfoBox != nullptr) return mInfoBox;
    return mOwner != nullptr ? mOwner->getInfoBox() : nullptr;
}

// An empty name keeps the window open for another try. A refused name does not: the message is
// shown, the remaining steps still run and this window closes under the message.
void EnterProfileNameWindow::confirm() {
    if (mTextEdit == nullptr) return;
    mEnteredName = mTextEdit->getText();
    if (mEnteredName.empty()) {
        if (InfoMessageBox* box = infoBox()) box->showMessage("empty_name");
        return;
    }
    ProfileSystem* profiles = ProfileSystem::getInstancePtr();
    if (profiles == nullptr) return;
    if (!profiles->createProfile(mEnteredName) && profiles->getProfileCount() < ProfileSystem::kMaxProfiles) {
        if (InfoMessageBox* box = infoBox()) box->showMessage("name_exist");
    }
    // The index is negative when no profile is current, and the cast to unsigned would turn that
    // into a huge index.
    if (profiles->getCurrentIndex() >= 0)
        profiles->saveProfileOptions(static_cast<unsigned>(profiles->getCurrentIndex()));
    UserDialog* dialog = userDialog();
    if (dialog != nullptr) dialog->refreshList();
    // The list must be refreshed before this point, so that scrolling to the end and selecting see
    // the new row. The first-run window has no list and skips both.
    if (mProfileList != nullptr) {
        // The new name stands at the end of the list.
        QN::UIScrollArea* area = mProfileList->getScrollArea();
        if (area != nullptr && area->getBar() != nullptr) area->getBar()->setValue(1.0f);
        if (dialog != nullptr) dialog->selectProfile();
    }
    if (mLoaded != 0) {
        mWindow->hide();
        mShown = 0;
    }
}

void EnterProfileNameWindow::render() {
    if (mWindow != nullptr) mWindow->render(true);
}

}  // namespace HOG
