#include "game_application.h"

#include "config_manager.h"
#include "log_system.h"
#include "render_system.h"
#include "scene/scene_globals.h"
#include "text_convert.h"
#include "timer_manager.h"
#include "ui/text_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

GameApplication::GameApplication() {
    QN::log("Application started");
    mName = QN::toNarrowString(QN::TextManager::getInstance()->getText("QUORVALE_TITLE"));
    QN::ConfigManager::getInstance()->setVertexFormat(23);
    mWindowInfo->mCustomCursor = 1;
    SG::runtimeMode = 1;
}

GameApplication::~GameApplication() = default;

void GameApplication::onInit() {
    // PENDING(game states): the game's singletons and its application states are created here.
    // Until they show their own screens, the demo's first UI window is up.
    QN::UIWidget* demo = QN::UIManager::getInstance()->tryLoadUI("demo_window_ui", "demo_window", nullptr, "default");
    if (demo != nullptr) demo->show();
}

void GameApplication::onShutdown() {
    // PENDING(game states): the game's objects are released here, while the engine managers
    // still exist.
}

void GameApplication::onUpdate() {
    // PENDING(game states, cursor manager): the current application state and the custom
    // cursor advance by this frame's time.
    float delta = QN::TimerManager::getInstance()->getDelta();
    (void)delta;
}

void GameApplication::onRender() {
    QN::RenderSystem* render = QN::RenderSystem::getInstancePtr();
    // Before the devices exist there is nothing to draw into.
    if (render == nullptr || render->getDevice() == nullptr) return;
    render->beginFrame();
    // PENDING(game states): the current application state draws here.
    QN::UIManager::getInstance()->render();
    render->renderFrame();
    render->present();
}

void GameApplication::onUpdateLoading() {
    // PENDING(loading screen): updates the game's loading-screen scene.
}

void GameApplication::onRenderLoading() {
    // PENDING(loading screen): draws the game's loading-screen scene.
}

void GameApplication::onRenderScene(const QN::Vector2<float>& /*viewportSize*/,
                                    const QN::Vector2<float>& /*viewportOffset*/) {}

void GameApplication::onRenderOverlay(float /*scale*/) {
    // PENDING(cursor manager): the custom cursor is drawn here.
}
