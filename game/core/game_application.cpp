/*
 * Connects the engine's frame hooks to the game's singletons and its state manager. onInit creates
 * the loading scene, cursor manager, post-processing renderer and states, and onShutdown releases
 * them. In between, onUpdate advances the current state and the cursor scene, while onRender draws
 * only the state and onRenderOverlay draws the cursor. Hooks reach the singletons through pointers
 * that may be null, so they can run before creation or after release. Updates share one capped
 * frame time.
 */
#include "game_application.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

#include "app_state_manager.h"
#include "demo_windows.h"
#include "menus/authors_movie.h"
#include "foundation/config_manager.h"
#include "event_sound_player.h"
#include "game.h"
#include "game_cursor_manager.h"
#include "game_post_processing_renderer.h"
#include "foundation/log_system.h"
#include "menus/logo_game_state.h"
#include "marketing_tools.h"
#include "menus/main_menu.h"
#include "drawing/render_system.h"
#include "scene/scene_globals.h"
#include "scene/scene_loader.h"
#include "scene/scene_node.h"
#include "foundation/text_convert.h"
#include "foundation/timer_manager.h"
#include "ui/text_manager.h"

GameApplication::GameApplication() {
    QN::log("Application started");
    // The title is UTF-16; UTF-8 keeps every character of it.
    mName = QN::toNarrowString(QN::TextManager::getInstance()->getText("QUORVALE_TITLE"));
    QN::ConfigManager::getInstance()->setVertexFormat(23);
    // mWindowInfo belongs to the Application base and has to be set before this constructor body
    // runs.
    mWindowInfo->mCustomCursor = 1;
    SG::runtimeMode = 1;
}

GameApplication::~GameApplication() = default;

// The cursor manager and post-processing renderer come before createGameStates, because adding the
// first state there already enters it. A loading scene that fails to load is tolerated: the
// loading hooks then do nothing.
void GameApplication::onInit() {
    mLoadingScene = SG::loadScene("loading_screen_xml");
    if (mLoadingScene != nullptr) mLoadingScene->play(true);
    if (HOG::GameCursorManager::getInstancePtr() == nullptr) new HOG::GameCursorManager();
    if (HOG::GamePostProcessingRenderer::getInstancePtr() == nullptr) {
        (new HOG::GamePostProcessingRenderer())->init();
    }
    createGameStates();
    // The toolkit's showcase, loaded hidden with its commands; the main menu's Toolkit
    // button shows it.
    mDemoWindows = std::make_unique<HOG::DemoWindows>();
}

namespace {
// The new pointer is dropped on purpose: the singleton registers itself, so getInstance finds it
// afterwards. The object lives until onShutdown deletes it.
template <typename T>
void createOnce() {
    if (T::getInstancePtr() == nullptr) new T();
}
// Deleting a null pointer does nothing, so an object that was never created or is already gone
// needs no check.
template <typename T>
void deleteIfPresent() {
    delete T::getInstancePtr();
}
}  // namespace

// All the singletons are constructed before any state is added, so the state entered first can
// already find the others. Calling this again creates no second instances, but it would add the
// states again.
void GameApplication::createGameStates() {
    createOnce<HOG::MarketingTools>();
    createOnce<HOG::AppStateManager>();
    createOnce<HOG::MainMenu>();
    createOnce<HOG::Game>();
    createOnce<HOG::AuthorsMovie>();
    createOnce<HOG::EventSoundPlayer>();
    createOnce<HOG::LogoGameState>();
    HOG::AppStateManager* states = HOG::AppStateManager::getInstance();
    // The first one added is entered at once.
    states->addState(HOG::LogoGameState::getInstance());
    states->addState(HOG::MainMenu::getInstance());
    states->addState(HOG::Game::getInstance());
    states->addState(HOG::AuthorsMovie::getInstance());
}

float GameApplication::frameTime() const {
    QN::TimerManager* timer = QN::TimerManager::getInstancePtr();
    const float delta = timer != nullptr ? timer->getDelta() : 0.0f;
    return std::min(delta, kMaxFrameTime);
}

void GameApplication::onUpdate() {
    const float dt = frameTime();
    HOG::AppStateManager* states = HOG::AppStateManager::getInstancePtr();
    HOG::IAppState* current = states != nullptr ? states->getCurrentState() : nullptr;
    // A state can be current before it has loaded; until mLoaded is set it is neither updated here
    // nor drawn in onRender.
    if (current != nullptr && current->mLoaded != 0) current->update(dt);
    // The cursor follows the state, so a cursor chosen during the state's update is the one
    // animated in this same frame. It keeps animating while no state is loaded.
    HOG::GameCursorManager* cursors = HOG::GameCursorManager::getInstancePtr();
    if (cursors != nullptr) {
        if (SG::ISceneNode* cursor = cursors->getCurrentScene()) cursor->update(dt);
    }
    updateBenchmark(dt);
}

// The averages cover the whole run so far, not the latest frame. For example, 601 frames over
// 10.02 seconds give about 59.98 fps and 0.01667 seconds, written to the file as about 16.67 msec.
// Elapsed time sums the capped frame times, so a longer frame adds only 0.1.
void GameApplication::updateBenchmark(float dt) {
    if (mBenchmark.on == 0) return;
    ++mBenchmark.frameCount;
    mBenchmark.elapsed += dt;
    mBenchmark.averageFps = static_cast<float>(mBenchmark.frameCount) / mBenchmark.elapsed;
    mBenchmark.averageFrameTime = 1.0f / mBenchmark.averageFps;
    // The run ends on the first frame strictly past the duration; reaching it exactly takes one
    // more frame.
    if (mBenchmark.elapsed <= mBenchmark.duration) return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so March, stored as 2, is written as 3. Numbers
    // are not zero-padded.
    const std::string name =
        QN::formatString("benchmark_result_(%i-%i-%iT%i-%i-%i).txt", local.tm_year + 1900, local.tm_mon + 1,
                         local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    if (std::FILE* file = std::fopen(name.c_str(), "w")) {
        std::fprintf(file, "mBenchmarkAvgFps %f\n", mBenchmark.averageFps);
        std::fprintf(file, "mBenchmarkAvgFrameTime %f msec\n", mBenchmark.averageFrameTime * 1000.0f);
        std::fprintf(file, "mBenchmarkElapsedTime %f\n", mBenchmark.elapsed);
        std::fprintf(file, "mBenchmarkFrameNum %u\n", mBenchmark.frameCount);
        std::fclose(file);
    }
    // Switched off even when the file could not be opened, so the write is not retried every
    // frame. The totals keep their values.
    mBenchmark.on = 0;
}

void GameApplication::onRender() {
    QN::RenderSystem* render = QN::RenderSystem::getInstancePtr();
    // Before the devices exist there is nothing to draw into.
    if (render == nullptr || render->getDevice() == nullptr) return;
    render->beginFrame();
    HOG::AppStateManager* states = HOG::AppStateManager::getInstancePtr();
    HOG::IAppState* current = states != nullptr ? states->getCurrentState() : nullptr;
    // Without a loaded state the frame is still begun, rendered and presented, just with nothing
    // from a state in it.
    if (current != nullptr && current->mLoaded != 0) current->render();
    render->renderFrame();
    render->present();
}

// Moves only the loading scene; the states are left alone here.
void GameApplication::onUpdateLoading() {
    if (mLoadingScene != nullptr) mLoadingScene->update(frameTime());
}

// Both checks come before beginFrame, so a begun frame is always carried through to present.
void GameApplication::onRenderLoading() {
    if (mLoadingScene == nullptr) return;
    QN::RenderSystem* render = QN::RenderSystem::getInstancePtr();
    if (render == nullptr || render->getDevice() == nullptr) return;
    render->beginFrame();
    mLoadingScene->renderTree();
    render->renderFrame();
    render->present();
}

void GameApplication::onRenderScene(const QN::Vector2<float>& /*viewportSize*/,
                                    const QN::Vector2<float>& /*viewportOffset*/) {}

void GameApplication::onRenderOverlay(float scale) {
    if (HOG::GameCursorManager* cursors = HOG::GameCursorManager::getInstancePtr()) cursors->draw(scale);
}

// The state manager drops its states while they and the other singletons still exist; the
// individual deletes follow.
void GameApplication::onShutdown() {
    mDemoWindows.reset();
    delete mLoadingScene;
    // Cleared so that a later loading hook finds no scene instead of a deleted one.
    mLoadingScene = nullptr;
    if (HOG::AppStateManager* states = HOG::AppStateManager::getInstancePtr()) states->clear();
    // States that clear deleted are absent already: a singleton's destructor clears it.
    deleteIfPresent<HOG::MarketingTools>();
    deleteIfPresent<HOG::LogoGameState>();
    deleteIfPresent<HOG::EventSoundPlayer>();
    deleteIfPresent<HOG::AuthorsMovie>();
    deleteIfPresent<HOG::Game>();
    deleteIfPresent<HOG::MainMenu>();
    deleteIfPresent<HOG::GameCursorManager>();
    deleteIfPresent<HOG::AppStateManager>();
    if (HOG::GamePostProcessingRenderer* post = HOG::GamePostProcessingRenderer::getInstancePtr()) {
        // The shader programs are released by an explicit call while the renderer still exists.
        post->deleteShaderPrograms();
        delete post;
    }
}
