// Submitting 10,000 quads of one texture per frame through the render system's batching
// (offscreen GL device). Reports CPU time per quad and draw calls per frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_render_scene.h"
#include "foundation/config_manager.h"
#include "content_io/file_system.h"
#include "foundation/log_system.h"
#include "drawing/render_data.h"
#include "drawing/render_system.h"
#include "drawing/sprite.h"
#include "drawing/sprite_manager.h"
#include "drawing/texture.h"
#include "drawing/texture_manager.h"

namespace {

// Builds a grid of small quads sharing one texture, then submits all of them every frame and
// flushes, which shows what submission costs and how far batching joins the draws. The geometry is
// made once, before timing. The device's draw counter is read before and after the loop, and the
// difference is divided by the frames.
constexpr int kQuads = 10000;
// This must divide kQuads evenly, because the counters assume kQuads per frame: 3 would give 3,333
// objects and only 9,999 quads.
constexpr int kQuadsPerSprite = 1;

struct Scene : BenchRenderScene {
    QN::Texture* texture = nullptr;
    std::vector<std::unique_ptr<QN::RenderData>> sprites;

    bool create() {
        if (!createWithTexture(256, 256, texture)) return false;
        for (int n = 0; n < kQuads / kQuadsPerSprite; ++n) {
            auto data = std::make_unique<QN::RenderData>();
            data->mVertexArray = new QN::VertexArray(4 * kQuadsPerSprite);
            // Quads start one unit apart in rows of 250, so n = 251 lands at (1, 1). They are 4
            // units wide and high, so neighbours overlap; 10,000 of them fill 40 rows.
            const float x = static_cast<float>(n % 250);
            const float y = static_cast<float>((n / 250) % 250);
            const float corners[4][2] = {{x, y}, {x + 4, y}, {x + 4, y + 4}, {x, y + 4}};
            for (uint32_t i = 0; i < data->mVertexArray->getCount(); ++i) {
                float* p = data->mVertexArray->getPosition(i);
                p[0] = corners[i % 4][0];
                p[1] = corners[i % 4][1];
                *data->mVertexArray->getColor(i) = 0xFFFFFFFFu;
                // Corners 1 and 2 have the larger x and get u = 1; corners 2 and 3 have the larger
                // y and get v = 1, so each quad shows the whole texture once.
                data->mVertexArray->getTexCoord(i)[0] = (i % 4 == 1 || i % 4 == 2) ? 1.0f : 0.0f;
                data->mVertexArray->getTexCoord(i)[1] = (i % 4 >= 2) ? 1.0f : 0.0f;
            }
            data->addTexture(texture);
            sprites.push_back(std::move(data));
        }
        return true;
    }
};

void BM_SubmitQuadsOfOneTexture(benchmark::State& state) {
    Scene scene;
    if (!scene.create()) {
        state.SkipWithError("no render device");
        return;
    }
    QN::platform::DeviceStatistics& stats = scene.render->getDevice()->statistics();
    int64_t frames = 0;
    const int drawsBefore = stats.drawCalls;
    for (auto _ : state) {
        scene.render->beginFrame();
        for (auto& sprite : scene.sprites) scene.render->render(sprite.get());
        // Flushing inside the frame puts the drawing of pending batches into the measured time and
        // the draw count.
        scene.render->flush();
        scene.render->endScene();
        ++frames;
    }
    state.SetItemsProcessed(frames * kQuads);
    state.counters["draws_per_frame"] =
        frames > 0 ? static_cast<double>(stats.drawCalls - drawsBefore) / static_cast<double>(frames) : 0.0;
    // The inverted rate is CPU time divided by quads: 2 ms for a frame of 10,000 comes to 200 ns
    // each.
    state.counters["ns_per_quad"] = benchmark::Counter(static_cast<double>(frames * kQuads),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SubmitQuadsOfOneTexture)->Unit(benchmark::kMillisecond);

}  // namespace
