/*
 * Loads the profile list window and its delete confirmation, and turns their button commands into
 * changes to the shared ProfileSystem. The constructor registers the commands, load builds both
 * windows hidden, and show refreshes the list before revealing it. Row numbers double as profile
 * indexes, so refreshList must run after the set of profiles changes. A row picked in the list
 * stays tentative until accept or confirmDelete reaches selectProfile, which makes it current,
 * saves the list and applies that player's settings. Exit only hides the windows.
 */
#include "menus/user_dialog.h"

#include "menus/enter_profile_name_window.h"
#include "menus/info_message_box.h"
#include "menus/main_menu.h"
#include "profile_system.h"
#include "scene/marker.h"
#include "scene/scene_node.h"
#include "scene/text_scene_node.h"
#include "ui/ui_label.h"
#include "ui/ui_list_view.h"
#include "ui/ui_manager.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_scene_node.h"
#include "ui/ui_scroll_area.h"

namespace HOG {

namespace {


// One table serves both windows, so the confirmation's OK and Cancel land on the object that also
// holds the list and can act on its selected row.
const UICommand<UserDialog> kCommands[] = {
    {"userDialog_btnCreateClicked", &UserDialog::create},
    {"userDialog_btnDeleteClicked", &UserDialog::askDelete},
    {"userDialog_btnOkClicked", &UserDialog::accept},
    {"userDialog_btnExitClicked", &UserDialog::exit},
    {"confirmDeleteDialog_btnOkClicked", &UserDialog::confirmDelete},
    {"confirmDeleteDialog_btnCancelClicked", &UserDialog::cancelDelete},
};

// Null stands both for a missing UI manager and for a window that did not load, so callers test
// only the result.
QN::UIWidget* loadWindow(const char* script, const char* table) {
    QN::UIManager* ui = QN::UIManager::getInstancePtr();
    return ui != nullptr ? ui->loadUI(script, table, nullptr, "default") : nullptr;
}

SG::ISceneNode* findNode(const QN::UIWidget* window, const char* path) {
    SG::ISceneNode* scene = QN::findWindowScene(window);
    return scene != nullptr ? scene->findByPath(path) : nullptr;
}

}  // namespace

UserDialog::UserDialog() { mBinders.add(this, kCommands); }

UserDialog::~UserDialog() { unload(); }

void UserDialog::load() {
    // Once the main window exists, another load does nothing; unload has to come first to build it
    // again.
    if (mWindow != nullptr) return;
    mWindow = loadWindow(kScript, kTable);
    if (mWindow != nullptr) {
        // The cast gives null when the child is missing or is of another type, which is why later
        // uses of the bar test it.
        mScrollBar = dynamic_cast<QN::UIProgressBar*>(mWindow->findChild("progressbar"));
        if (SG::ISceneNode* scroll = findNode(mWindow, "/root_group/scroll")) {
            mScrollMarker = scroll->getMarker("move");
            if (mScrollBar != nullptr) mScrollBar->setPosition(scroll->getWorldPivot());
        }
        mProfileList = dynamic_cast<QN::UIListView*>(mWindow->findChild("userList"));
        SG::ISceneNode* area = findNode(mWindow, "/root_group/scroll_area");
        if (mProfileList != nullptr && area != nullptr) {
            // The scene's scroll_area node sets where the list sits and how much of it shows, so
            // the layout can move without a code change.
            mProfileList->setPosition(area->getWorldPivot());
            const QN::Vector2<float> size = area->getSize();
            if (QN::UIScrollArea* rows = mProfileList->getScrollArea()) {
                // The viewport is the node's size times its scale: a 200 by 300 area scaled by 0.5
                // gives 100 by 150.
                rows->setViewportSize(QN::Vector2<float>(size.x * area->getScaleX(), size.y * area->getScaleY()));
            }
        }
        refreshList();
        // refreshList hides the list only when the window is not visible, and the window is hidden
        // just after this, so the list is hidden here explicitly.
        if (mProfileList != nullptr) mProfileList->hideForcibly();
        mWindow->hideForcibly();
    }
    mDeleteConfirmation = loadWindow(kDeleteScript, kDeleteTable);
    if (mDeleteConfirmation != nullptr) {
        mDeleteConfirmation->hideForcibly();
        if (auto* text = dynamic_cast<SG::TextSceneNode*>(findNode(mDeleteConfirmation, "/root_group/text"))) {
            text->setText("conf_delete");
        }
    }
}

// The list, bar and marker were obtained from mWindow, so they are dropped together with it. The
// pointers are cleared even when the UI manager is already gone, which lets the destructor run
// this again after an earlier unload.
void UserDialog::unload() {
    if (QN::UIManager* ui = QN::UIManager::getInstancePtr()) {
        if (mWindow != nullptr) ui->destroyWidget(mWindow);
        if (mDeleteConfirmation != nullptr) ui->destroyWidget(mDeleteConfirmation);
    }
    mWindow = nullptr;
    mDeleteConfirmation = nullptr;
    mProfileList = nullptr;
    mScrollBar = nullptr;
    mScrollMarker = nullptr;
}

void UserDialog::show() {
    if (mWindow == nullptr) return;
    // A row chosen before an Exit is not the current player: the list opens on the one
    // that is.
    refreshList();
    // Hiding first makes show start from a hidden window even when it is already up.
    mWindow->hideForcibly();
    mWindow->show();
}

void UserDialog::update(float) {
    if (mScrollMarker != nullptr && mScrollBar != nullptr) {
        // The bar's value is used as a fraction of the marker's duration: a value of 0.25 with a
        // duration of 2 sets time 0.5.
        mScrollMarker->setTime(mScrollBar->getValue() * mScrollMarker->getDuration());
    }
}

void UserDialog::render() {
    if (mWindow != nullptr) mWindow->render(true);
    if (mDeleteConfirmation != nullptr && mDeleteConfirmation->isVisible()) mDeleteConfirmation->render(true);
}

// Adds one row per profile in index order, so row 2 is profile 2. selectProfile and confirmDelete
// pass the selected row straight on as a profile index and depend on this.
void UserDialog::refreshList() {
    ProfileSystem* profiles = ProfileSystem::getInstancePtr();
    if (mProfileList == nullptr || profiles == nullptr) return;
    mProfileList->clear();
    for (size_t i = 0; i < profiles->getProfileCount(); ++i) {
        if (QN::UILabel* row = mProfileList->addItem()) row->setWideText(profiles->getProfile(i)->mName);
    }
    // Refreshing can change the current player: when none is set but profiles exist, the first one
    // is taken. With no profiles the index stays negative and is passed on as the selection.
    if (profiles->getCurrentIndex() < 0 && profiles->getProfileCount() > 0) profiles->setCurrentIndex(0);
    mProfileList->setSelectedIndex(profiles->getCurrentIndex());
    // The rebuilt list must not show up on its own while its window is hidden.
    if (mWindow != nullptr && !mWindow->isVisible()) mProfileList->hideForcibly();
}

// Commits the list's choice in order: current index, saved list, options read back from storage,
// then their effect on window and sound.
void UserDialog::selectProfile() {
    ProfileSystem* profiles = ProfileSystem::getInstancePtr();
    if (profiles == nullptr) return;
    const int selected = mProfileList != nullptr ? mProfileList->getSelectedIndex() : -1;
    // With no list, no selection or a row past the last profile, the current player is kept and
    // the steps below still run for it.
    if (selected >= 0 && static_cast<size_t>(selected) < profiles->getProfileCount()) {
        profiles->setCurrentIndex(selected);
    }
    profiles->saveProfileList();
    if (profiles->getCurrentProfile() != nullptr) {
        const unsigned current = static_cast<unsigned>(profiles->getCurrentIndex());
        int size = 0;
        // When nothing can be read, the profile keeps the options it already has in memory. The
        // buffer is freed as soon as this block ends.
        if (std::unique_ptr<uint8_t[]> bytes = profiles->readProfileOptions(current, &size)) {
            profiles->setProfileOptions(bytes.get(), current, size);
        }
    }
    applyProfileSettings();
}

void UserDialog::applyProfileSettings() {
    ProfileSystem* profiles = ProfileSystem::getInstancePtr();
    const PlayerProfile* profile = profiles != nullptr ? profiles->getCurrentProfile() : nullptr;
    if (profile == nullptr) return;
    profile->applyWindowOptions();
    profile->applySoundVolumes();
}

// A window given through setDialogs wins. Otherwise the main menu is asked on every call, so
// nothing is cached and the result is null while no menu exists.
EnterProfileNameWindow* UserDialog::nameWindow() const {
    if (mNameWindow != nullptr) return mNameWindow;
    MainMenu* menu = MainMenu::getInstancePtr();
    return menu != nullptr ? menu->getProfileNameWindow() : nullptr;
}

InfoMessageBox* UserDialog::infoBox() const {
    if (mInfoBox != nullptr) return mInfoBox;
    MainMenu* menu = MainMenu::getInstancePtr();
    return menu != nullptr ? menu->getInfoBox() : nullptr;
}

void UserDialog::create() {
    ProfileSystem* profiles = ProfileSystem::getInstancePtr();
    if (profiles == nullptr) return;
    // The limit is checked before the name is asked for: one profile below kMaxProfiles still
    // opens the name window, while at kMaxProfiles only the message appears.
    if (profiles->getProfileCount() < ProfileSystem::kMaxProfiles) {
        if (EnterProfileNameWindow* window = nameWindow()) {
            window->setProfileList(mProfileList);
            window->show();
        }
    } else if (InfoMessageBox* box = infoBox()) {
        box->showMessage("too_many_profiles");
    }
}

void UserDialog::askDelete() {
    ProfileSystem* profiles = ProfileSystem::getInstancePtr();
    if (profiles == nullptr) return;
    // At least one profile has to remain, so two profiles open the confirmation, while a single
    // one brings the message. Nothing is removed until confirmDelete.
    if (profiles->getProfileCount() > 1) {
        if (mDeleteConfirmation != nullptr) mDeleteConfirmation->show();
    } else if (InfoMessageBox* box = infoBox()) {
        box->showMessage("profile_cant_be_removed");
    }
}

void UserDialog::confirmDelete() {
    ProfileSystem* profiles = ProfileSystem::getInstancePtr();
    if (profiles == nullptr) return;
    // The row is read before refreshList, which rebuilds the rows and moves the selection to the
    // current player. selectProfile comes last, so the shortened list is saved and the settings of
    // whoever is current now are applied.
    const int selected = mProfileList != nullptr ? mProfileList->getSelectedIndex() : -1;
    if (selected >= 0) profiles->deleteProfile(static_cast<unsigned>(selected));
    refreshList();
    if (mDeleteConfirmation != nullptr) mDeleteConfirmation->hide();
    selectProfile();
}

void UserDialog::cancelDelete() {
    if (mDeleteConfirmation != nullptr) mDeleteConfirmation->hide();
}

void UserDialog::hideWindows() {
    if (mDeleteConfirmation != nullptr) mDeleteConfirmation->hide();
    if (mWindow != nullptr) mWindow->hide();
}

void UserDialog::accept() {
    selectProfile();
    hideWindows();
}

// Skips selectProfile, so neither the current player nor the saved list changes.
void UserDialog::exit() { hideWindows(); }

}  // namespace HOG
