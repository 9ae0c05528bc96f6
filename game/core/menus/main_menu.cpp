#include "menus/main_menu.h"

#include "game_application.h"
#include "menus/difficult_selection_window.h"
#include "menus/enter_profile_name_window.h"
#include "menus/info_message_box.h"
#include "menus/options_window.h"
#include "menus/user_dialog.h"
#include "scene/scene_node.h"
#include "ui/ui_manager.h"

namespace HOG {

namespace {
SG::ISceneNode* loadingScene() {
    GameApplication* application = GameApplication::getInstancePtr();
    return application != nullptr ? application->getLoadingScene() : nullptr;
}
}  // namespace

// Stand-in until the menu's windows are built: it shows the loading scene.
MainMenu::MainMenu() = default;
MainMenu::~MainMenu() = default;

void MainMenu::update(float dt) {
    if (SG::ISceneNode* scene = loadingScene()) scene->update(dt);
}

void MainMenu::render() {
    if (SG::ISceneNode* scene = loadingScene()) scene->renderTree();
    // Screens draw the shown UI windows from their own pass.
    if (QN::UIManager* ui = QN::UIManager::getInstancePtr()) ui->render();
}

void MainMenu::load() {}
void MainMenu::unload() {}
void MainMenu::onActivate() {}
void MainMenu::onDeactivate() {}
void MainMenu::play() {}
void MainMenu::startGame() {}
void MainMenu::openOptions() {}
void MainMenu::openExitDialog() {}
void MainMenu::openProfileDialog() {}
void MainMenu::marketingButtonPushed() {}
void MainMenu::confirmExitDialog_btnOkClicked() {}
void MainMenu::confirmExitDialog_btnCancelClicked() {}
void MainMenu::confirmRestartDialog_btnOkClicked() {}
void MainMenu::confirmRestartDialog_btnCancelClicked() {}
void MainMenu::readConfig() {}
void MainMenu::registerDialogBinders() {}
void MainMenu::applyProfileVolumes() {}
void MainMenu::checkFirstRun() {}
void MainMenu::updateMarketingButtons() {}

}  // namespace HOG
