/*
 * Shows a single message with an OK button and remembers whether it has been dismissed.
 * showMessage clears the closed flag and okClicked sets it, so a caller can poll isClosed and go
 * on once the player has answered, as the main menu does before it starts a game.
 */
#include "menus/info_message_box.h"

#include "scene/scene_node.h"
#include "scene/text_scene_node.h"
#include "ui/ui_manager.h"
#include "ui/ui_scene_node.h"
#include "ui/ui_widget.h"

namespace HOG {

namespace {
constexpr const char* kOkAction = "infoMessageBox_btnOkClicked";
}

// The command is bound for the object's whole life, not per load, so unload and a later load leave
// it in place.
InfoMessageBox::InfoMessageBox() { mBinders.add(this, kOkAction, &InfoMessageBox::okClicked); }

InfoMessageBox::~InfoMessageBox() { unload(); }

void InfoMessageBox::load() {
    if (mWindow != nullptr) return;
    QN::UIManager* ui = QN::UIManager::getInstancePtr();
    if (ui == nullptr) return;
    mWindow = ui->loadUI(kScript, kTable, nullptr, "default");
    if (mWindow == nullptr) return;
    mWindow->hideForcibly();
    SG::ISceneNode* scene = QN::findWindowScene(mWindow);
    // If the text node is missing, the box still opens, but showMessage has nowhere to put its
    // text.
    mText = scene != nullptr ? dynamic_cast<SG::TextSceneNode*>(scene->findByPath("/root_group/text")) : nullptr;
}

void InfoMessageBox::unload() {
    if (mWindow == nullptr) return;
    if (QN::UIManager* ui = QN::UIManager::getInstancePtr()) ui->destroyWidget(mWindow);
    mWindow = nullptr;
    mText = nullptr;
}

void InfoMessageBox::showMessage(const char* key) {
    if (mText != nullptr) mText->setText(key != nullptr ? key : "");
    mClosed = 0;
    if (mWindow != nullptr) mWindow->showForcibly();
}

void InfoMessageBox::okClicked() {
    if (mWindow != nullptr) mWindow->hide();
    mClosed = 1;
}

void InfoMessageBox::render() {
    if (mWindow != nullptr) mWindow->render(true);
}

}  // namespace HOG
