/*
 * Lets the player choose between casual and hard and writes the answer into the current profile's
 * options. load builds the window hidden and finds its two check boxes, show ticks the one that
 * matches the profile, and update turns a mouse release over a row into a new choice. The choice
 * waits in mChoice until confirm copies it to the profile; after a plain hide, the next show
 * starts again from what the profile holds.
 */
#include "menus/difficult_selection_window.h"

#include <cstdint>

#include "app_state_manager.h"
#include "foundation/log_system.h"
#include "foundation/rect.h"
#include "input/input_manager.h"
#include "profile_system.h"
#include "scene/scene_node.h"
#include "ui/ui_check_box.h"
#include "ui/ui_manager.h"
#include "ui/ui_scene_node.h"

namespace HOG {

namespace {

PlayerProfile* currentProfile() {
    ProfileSystem* profiles = ProfileSystem::getInstancePtr();
    return profiles != nullptr ? profiles->getCurrentProfile() : nullptr;
}

// From the world position of the row's scene node (the box's parent widget), as big as
// the box; a row that is no scene node stands where the widget is drawn.
QN::Rect clickRect(QN::UICheckBox* box) {
    const QN::UIWidget* row = box->getParent();
    QN::Vector2<float> leftTop = row != nullptr ? row->getAbsolutePosition() : box->getAbsolutePosition();
    // The type check is what makes the static_cast valid. A scene row without a node keeps the
    // widget position taken above.
    if (row != nullptr && row->getType() == QN::UIWidget::kTypeSceneNode) {
        if (const SG::ISceneNode* node = static_cast<const QN::UISceneNode*>(row)->getNode()) {
            leftTop = node->getWorldPosition();
        }
    }
    return QN::Rect(leftTop, leftTop + box->getContentSize());
}

// Serves the %i in the log lines: where pointers are wider than int, the low bits are kept, so the
// number identifies the object but cannot be turned back into a pointer.
int addressOf(const void* object) { return static_cast<int>(reinterpret_cast<uintptr_t>(object)); }

}  // namespace

DifficultSelectionWindow::DifficultSelectionWindow() = default;

// unload returns early when no window was ever built, yet load registers its commands before it
// asks for the window, so they are removed here as well.
DifficultSelectionWindow::~DifficultSelectionWindow() {
    unload();
    mBinders.removeAll();
}

void DifficultSelectionWindow::setTexts(const char* script, const char* table) {
    copyWindowTexts(mScript, mTable, script, table);
}

void DifficultSelectionWindow::load() {
    if (mLoaded != 0) return;
    mBinders.add(this, {{"Hide", &DifficultSelectionWindow::hide}, {"OK", &DifficultSelectionWindow::confirm}}, mPrefix);
    QN::UIManager* ui = QN::UIManager::getInstancePtr();
    if (ui == nullptr) return;
    // A second attempt after a failed one must not leave the first window behind.
    if (mWindow == nullptr) mWindow = ui->loadUI(mScript, mTable, nullptr, "default");
    if (mWindow == nullptr) return;
    mWindow->hideForcibly();
    mCasualBox = findRowCheckBox(mWindow, "casual_checkbox");
    mHardBox = findRowCheckBox(mWindow, "hard_checkbox");
    QN::log("%s addr %i\n", mPrefix.c_str(), addressOf(this));
    mLoaded = 1;
}

void DifficultSelectionWindow::unload() {
    if (mLoaded == 0) return;
    if (QN::UIManager* ui = QN::UIManager::getInstancePtr()) ui->destroyWidget(mWindow);
    mWindow = nullptr;
    mCasualBox = nullptr;
    mHardBox = nullptr;
    mBinders.removeAll();
    mLoaded = 0;
    mShown = 0;
}

void DifficultSelectionWindow::update() {
    if (!QN::isLeftButtonReleased()) return;
    const QN::Vector2<int> cursor = QN::getCursorPosition();
    const bool overCasual = mCasualBox != nullptr && clickRect(mCasualBox).contains(cursor);
    const bool overHard = mHardBox != nullptr && clickRect(mHardBox).contains(cursor);
    // Hard is tested last, so it wins where the rows overlap.
    if (overCasual) pick(0);
    if (overHard) pick(1);
}

// Sets both boxes together, so they act as a pair of radio buttons: pick(1) clears casual and
// ticks hard. A box that was not found is skipped, and the choice is still recorded.
void DifficultSelectionWindow::pick(uint8_t choice) {
    if (mCasualBox != nullptr) mCasualBox->setChecked(choice == 0);
    if (mHardBox != nullptr) mHardBox->setChecked(choice == 1);
    mChoice = choice;
}

void DifficultSelectionWindow::show() {
    PlayerProfile* profile = currentProfile();
    if (profile == nullptr) return;
    pick(profile->mOptions.hardMode != 0 ? 1 : 0);
    if (mWindow != nullptr) mWindow->show();
    mShown = 1;
}

void DifficultSelectionWindow::hide() {
    if (mWindow != nullptr) mWindow->hideForcibly();
    mShown = 0;
}

// Without a current profile nothing happens and the window stays open. Otherwise the choice is
// stored before the state change is requested, so it is already in the profile when the game state
// is entered.
void DifficultSelectionWindow::confirm() {
    PlayerProfile* profile = currentProfile();
    if (profile == nullptr) return;
    QN::log("%s addr %i\n", mPrefix.c_str(), addressOf(this));
    profile->mOptions.hardMode = mChoice;
    if (mStartsGame != 0) {
        // The main menu hides this window when it is left.
        if (AppStateManager* states = AppStateManager::getInstancePtr()) states->setState("Game");
        QN::log("profile gameBegin = %i\n", profile->mGameBegin);
        return;
    }
    hide();
}

}  // namespace HOG
