// The demo room's scene file from the built media folder: loading it into a tree, and
// updating and drawing the playing tree per frame, on SDL's offscreen GL device.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "foundation/config_manager.h"
#include "content_io/file_system.h"
#include "game_application.h"
#include "drawing/render_system.h"
#include "scene/scene_loader.h"
#include "scene/scene_node.h"
#include "demo_media.h"

namespace {

void BM_LoadDemoRoom(benchmark::State& state) {
    benchdemo::DemoMedia media;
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
    benchdemo::DemoMedia media;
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
