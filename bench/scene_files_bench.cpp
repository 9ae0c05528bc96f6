// The demo room's scene file from the built media folder: loading it into a tree, and
// updating and drawing the playing tree per frame, on SDL's offscreen GL device.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "config_manager.h"
#include "file_system.h"
#include "game_application.h"
#include "render_system.h"
#include "scene/scene_loader.h"
#include "scene/scene_node.h"

namespace {

// The whole program's managers over build/media, with the window the workspace's size.
struct DemoMedia {
    GameApplication* app = nullptr;

    bool create() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        QN::FileSystem::setContentDirectory(QN_TEST_MEDIA_DIR "/");
        app = new GameApplication();
        const QN::Vector2<int> resolution = QN::ConfigManager::getInstance()->getCurrentPlatform()->resolution;
        app->mWindowInfo->mWndWidth = resolution.x;
        app->mWindowInfo->mWndHeight = resolution.y;
        app->initDevices();
        return QN::RenderSystem::getInstancePtr() != nullptr && QN::RenderSystem::getInstance()->getDevice() != nullptr;
    }
    ~DemoMedia() {
        if (app == nullptr) return;
        app->terminate();
        delete app;
    }
};

void BM_LoadDemoRoom(benchmark::State& state) {
    DemoMedia media;
    if (!media.create()) {
        state.SkipWithError("no offscreen GL device");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<SG::ISceneNode> root(SG::loadScene("demo_room_xml"));
        if (!root) state.SkipWithError("demo_room_xml did not load");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LoadDemoRoom)->Unit(benchmark::kMicrosecond);

void BM_DrawDemoRoom(benchmark::State& state) {
    DemoMedia media;
    if (!media.create()) {
        state.SkipWithError("no offscreen GL device");
        return;
    }
    std::unique_ptr<SG::ISceneNode> root(SG::loadScene("demo_room_xml"));
    if (!root) {
        state.SkipWithError("demo_room_xml did not load");
        return;
    }
    root->playMarker("idle", true);
    root->playMarker("open", true);
    media.app->render();  // uploads the textures
    QN::RenderSystem& render = *QN::RenderSystem::getInstance();
    for (auto _ : state) {
        root->update(1.0f / 60.0f);
        render.beginFrame();
        root->renderTree();
        render.flush();
        render.endScene();
    }
}
BENCHMARK(BM_DrawDemoRoom)->Unit(benchmark::kMicrosecond);

}  // namespace
