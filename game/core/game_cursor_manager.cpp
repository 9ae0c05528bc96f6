/*
 * Loads the cursor scenes listed in a data table, owns them, and draws the one selected by index
 * at the mouse position. Construction loads the table at once; the scenes then stay until
 * destruction. The selected index is checked on lookup, and the profile source decides at draw
 * time between the custom scene, the system arrow and nothing at all. Animation is advanced from
 * outside, through getCurrentScene.
 */
#include "game_cursor_manager.h"

#include <string>

#include "game_application.h"
#include "input/input_manager.h"
#include "foundation/log_system.h"
#include "input/mouse_device.h"
#include "platform/window_system.h"
#include "drawing/render_system.h"
#include "scene/scene_loader.h"
#include "scene/scene_node.h"
#include "data_readers/xml_data_reader.h"

namespace HOG {

GameCursorManager::GameCursorManager() {
    // Only starting capacity; a longer table still loads.
    mCursorScenes.reserve(8);
    load();
}

GameCursorManager::~GameCursorManager() {
    for (SG::ISceneNode* scene : mCursorScenes) delete scene;
    mCursorScenes.clear();
}

bool GameCursorManager::load() {
    QN::XmlDataReader reader;
    if (!reader.load("custom_cursors_xml", "default")) {
        QN::log("Failed to load 'custom_cursors_xml'");
        return true;
    }
    if (!reader.openTable("cursors")) {
        QN::log("Failed to open table 'cursors' in 'custom_cursors_xml'");
        return true;
    }
    // A cursor's index is its position in the vector, not its row: if the second of three rows
    // fails to load, the third row becomes cursor 1.
    for (auto it = reader.begin(); it != reader.end(); ++it) {
        std::string sceneFile;
        reader.getString("sceneFile", &sceneFile);
        SG::ISceneNode* scene = SG::loadScene(sceneFile.c_str());
        if (scene == nullptr) {
            // Skipped: the later cursors take the lower indices.
            QN::log("Failed to load cursor %s", sceneFile.c_str());
            continue;
        }
        scene->play(true);
        mCursorScenes.push_back(scene);
    }
    return false;
}

// setCursor stores any index unchecked, so the range is tested here: with three scenes, -1 and 3
// both give null. The negative test must precede the cast, which would turn -1 into a huge
// unsigned value.
SG::ISceneNode* GameCursorManager::getCurrentScene() const {
    if (mCurrentCursor < 0 || static_cast<size_t>(mCurrentCursor) >= mCursorScenes.size()) return nullptr;
    return mCursorScenes[static_cast<size_t>(mCurrentCursor)];
}

// With a source set but no profile system yet, nothing is drawn. When the profile wants the system
// cursor, index 0 shows only the arrow, while index 2 shows the arrow and still draws its scene.
void GameCursorManager::draw(float scale) {
    // The game is the source of the profiles; before it exists the custom cursor is drawn
    // as for a profile without the system-cursor option.
    if (mProfiles != nullptr) {
        if (!mProfiles->hasProfileSystem()) return;
        if (mProfiles->wantsSystemCursor()) {
            showSystemArrow();
            // The arrow stands for the default cursor.
            if (mCurrentCursor == 0) return;
        }
    }
    SG::ISceneNode* scene = getCurrentScene();
    if (scene == nullptr) return;
    QN::InputManager* input = QN::InputManager::getInstancePtr();
    QN::MouseDevice* mouse = input != nullptr ? input->getMouse() : nullptr;
    // Without a mouse the scene stays where it was last placed.
    if (mouse != nullptr) {
        const QN::Vector2<int>& position = mouse->getPosition();
        scene->setPosition(QN::Vector2<float>(static_cast<float>(position.x), static_cast<float>(position.y)));
    }
    scene->setScaleX(scale);
    scene->setScaleY(scale);
    QN::RenderSystem* render = QN::RenderSystem::getInstancePtr();
    // Nothing to draw with before the render system exists.
    if (render == nullptr) return;
    // The flag is held only around this scene's drawing; the early returns all come before it, so
    // none can leave it set.
    render->mCameraLocked = 1;
    scene->renderTree();
    render->mCameraLocked = 0;
}

// Does nothing while the application, its window info or the window itself is absent.
void GameCursorManager::showSystemArrow() {
    GameApplication* application = GameApplication::getInstancePtr();
    WindowInfo* window = application != nullptr ? application->getWindowInfo() : nullptr;
    if (window != nullptr && window->mWindow != nullptr) window->mWindow->setCursorVisible(true);
}

}  // namespace HOG
