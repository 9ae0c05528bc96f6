// The item-found effect at its worst case: all 8 slots running with 64 x 64 pieces each,
// updated and drawn every frame, whole frames as the program draws them. The CPU time of
// a frame per piece stands beside the tiny sprites' per sprite (BM_EngineTinySprites in
// sdl_renderer_sprites_bench.cpp): a piece should cost no more than a tiny sprite.
#include <benchmark/benchmark.h>

#include "bench_render_scene.h"
#include "drawing/sprite.h"
#include "drawing/texture.h"
#include "game_state/hos_item_found_effect.h"

namespace {

using Effects = HOG::HOSItemDisapperenceEffectManager;
using V2 = QN::Vector2<float>;

constexpr int kWidth = 1366;
constexpr int kHeight = 768;
// At least 64 units each way: the fine grid's 64 x 64 pieces.
constexpr float kItemSize = 128.0f;

// Slots that have ended start again at their own place, so every frame has 8 running.
void startFreeSlots(Effects& effects, const QN::Sprite* item) {
    for (int32_t i = 0; i < Effects::kSlotCount; ++i) {
        if (effects.getSlot(i).active != 0) continue;
        const V2 position(60.0f + static_cast<float>(i % 4) * 320.0f, 120.0f + static_cast<float>(i / 4) * 320.0f);
        effects.start(item, position, position, 0.0f);
    }
}

void BM_HosItemFoundEffectEightFullSlots(benchmark::State& state) {
    BenchRenderScene scene;
    QN::Texture* texture = nullptr;
    if (!scene.createWithTexture(kWidth, kHeight, texture)) {
        state.SkipWithError("no render device");
        return;
    }
    QN::Sprite* item = scene.spriteManager->createSprite(texture);
    item->setSize(V2(kItemSize, kItemSize));
    int64_t pieces = 0;
    int frames = 0;
    QN::platform::DeviceStatistics& stats = scene.render->getDevice()->statistics();
    const int drawsBefore = stats.drawCalls;
    {
        Effects effects;
        effects.setQuality(0);
        startFreeSlots(effects, item);
        for (auto _ : state) {
            scene.render->beginFrame();
            effects.update(1.0f / 60.0f);
            startFreeSlots(effects, item);
            effects.render();
            scene.render->renderFrame();
            scene.render->present();
            for (int32_t i = 0; i < Effects::kSlotCount; ++i) {
                const Effects::Slot& slot = effects.getSlot(i);
                pieces += static_cast<int64_t>(slot.columns) * slot.rows;
            }
            ++frames;
        }
    }
    state.counters["pieces"] = benchmark::Counter(static_cast<double>(pieces), benchmark::Counter::kIsRate);
    // As the tiny sprites count theirs: the process's CPU time of the whole frame per piece.
    state.counters["frame_per_piece"] =
        benchmark::Counter(static_cast<double>(pieces), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["draws_per_frame"] =
        frames > 0 ? static_cast<double>(stats.drawCalls - drawsBefore) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_HosItemFoundEffectEightFullSlots)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
