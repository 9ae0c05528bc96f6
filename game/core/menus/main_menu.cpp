#include "menus/main_menu.h"

#include "game_application.h"
#include "scene/scene_node.h"
#include "ui/ui_manager.h"

namespace HOG {

namespace {
SG::ISceneNode* loadingScene() {
    GameApplication* application = GameApplication::getInstancePtr();
    return application != nullptr ? application->getLoadingScene() : nullptr;
}
}  // namespace

void MainMenu::update(float dt) {
    if (SG::ISceneNode* scene = loadingScene()) scene->update(dt);
}

void MainMenu::render() {
    if (SG::ISceneNode* scene = loadingScene()) scene->renderTree();
    // Screens draw the shown UI windows from their own pass.
    if (QN::UIManager* ui = QN::UIManager::getInstancePtr()) ui->render();
}

}  // namespace HOG
