// Updating 1,000 animations of three parameters (float, vector, rectangle) each frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "drawing/animation.h"

namespace {

constexpr int kAnimations = 1000;
constexpr int kFrames = 4;

// The animation is bound to the addresses of its sibling fields, so each object lives behind its
// own unique_ptr and stays put when the vector's pointers move.
struct Animated {
    float alpha = 0.0f;
    QN::Vector2<float> pos;
    QN::Rect srcRect;
    QN::Animation animation;
};

std::vector<std::unique_ptr<Animated>> buildAnimations(bool smooth) {
    std::vector<std::unique_ptr<Animated>> all;
    all.reserve(kAnimations);
    for (int n = 0; n < kAnimations; ++n) {
        auto item = std::make_unique<Animated>();
        QN::Animation& a = item->animation;
        a.bindParameter<float>("alpha", &item->alpha);
        a.bindParameter<QN::Vector2<float>>("pos", &item->pos);
        a.bindParameter<QN::Rect>("srcRect", &item->srcRect, false);
        for (int f = 0; f < kFrames; ++f) {
            // Passes 0.25, 0.30, 0.35 and 0.40 in turn; the frame is added before its values are
            // written by index f.
            a.addFrame(0.25f + 0.05f * static_cast<float>(f));
            // Varies the values by frame and animation: n = 10, f = 2 gives k = 12, so alpha 1.2,
            // pos (12, -12) and a rectangle from 12 to 76.
            float k = static_cast<float>(f + n);
            a.getParameterValue<float>("alpha", f) = k * 0.1f;
            a.getParameterValue<QN::Vector2<float>>("pos", f) = QN::Vector2<float>(k, -k);
            a.getParameterValue<QN::Rect>("srcRect", f) = QN::Rect(k, k, k + 64.0f, k + 64.0f);
        }
        a.setLooped(true);
        a.setSmooth(smooth);
        // Spread the animations over their frames.
        a.setTime(static_cast<float>(n % 97) * 0.013f);
        all.push_back(std::move(item));
    }
    return all;
}

void updateAll(benchmark::State& state, bool smooth) {
    // Built ahead of the loop, so allocation and binding are not timed.
    std::vector<std::unique_ptr<Animated>> all = buildAnimations(smooth);
    for (auto _ : state) {
        // The step is fixed, so the simulated time does not depend on how fast the machine runs.
        for (auto& item : all) item->animation.update(1.0f / 60.0f);
        benchmark::DoNotOptimize(all.front()->pos);
        benchmark::ClobberMemory();
    }
    // One iteration updates the whole set, so the reported rate counts single animation updates.
    state.SetItemsProcessed(state.iterations() * kAnimations);
}

void BM_AnimationUpdateLinear(benchmark::State& state) { updateAll(state, false); }
void BM_AnimationUpdateSmooth(benchmark::State& state) { updateAll(state, true); }

BENCHMARK(BM_AnimationUpdateLinear);
BENCHMARK(BM_AnimationUpdateSmooth);

}  // namespace
