// Live particles of one effect (10,000, or 50,000 to show the cost per particle stays
// flat) advanced each frame, and advanced and drawn on the offscreen GL device, each with
// and without tails. Drawn particles use the demo's sprites (tails need the meshed one) or,
// as in the side-by-side workload, a 16 x 16 soft disc. The update alone also runs past the
// first deaths at 10,000, 20,000 and 50,000, where births reuse records freed among live ones;
// the soft-disc frame is also drawn without its update.
#include <benchmark/benchmark.h>

#include "demo_media.h"
#include "peer_workloads.h"

namespace {

constexpr int kParticles = 10000;

// The side-by-side emitter: each particle lives 2 s, the rate refills them. A drawn one
// loads its sprite from the demo's sprite file when it starts.
void buildEffect(QN::ParticleFX& fx, int count, bool tails, bool drawn) {
    QN::ParticleBoxEmitter* box = peerbench::particleEmitter(count);
    if (drawn) {
        box->mSpriteFileName = "fx_sprites_lua";
        box->mSpriteTableName = tails ? "streak" : "spark";
    }
    box->mUseTails = tails;
    box->getTailSettings().mMaxSegments = 8;
    box->getTailSettings().mHeadSize = 4;
    box->getTailSettings().mFadeSpeed = 30.0f;
    fx.addEmitter(box);
    fx.init();
    for (int i = 0; i < 120; ++i) fx.update(1.0f / 60.0f);
}

// Items are live particles; "particle" is the time each one costs.
void countParticles(benchmark::State& state, const QN::ParticleFX& fx) {
    const int live = fx.getEmitters()[0]->getLiveCount();
    state.counters["live"] = live;
    state.counters["particle"] = benchmark::Counter(static_cast<double>(state.iterations()) * live,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * live);
}

// Advances (unless told not to) and draws the effect once an iteration on the offscreen
// device.
void drawFrames(benchmark::State& state, QN::ParticleFX& fx, bool advance = true) {
    QN::RenderSystem* render = QN::RenderSystem::getInstance();
    for (auto _ : state) {
        render->beginFrame();
        if (advance) fx.update(1.0f / 60.0f);
        fx.render();
        render->flush();
        render->endScene();
    }
    countParticles(state, fx);
}

void BM_ParticlesUpdate(benchmark::State& state) {
    QN::ParticleFX fx;
    buildEffect(fx, static_cast<int>(state.range(1)), state.range(0) != 0, false);
    for (auto _ : state) fx.update(1.0f / 60.0f);
    countParticles(state, fx);
}
BENCHMARK(BM_ParticlesUpdate)
    ->ArgNames({"tails", "count"})
    ->Args({0, kParticles})
    ->Args({1, kParticles})
    ->Args({0, 50000})
    ->Unit(benchmark::kMicrosecond);

// One emitter keeping N alive past its first deaths, so births go to records freed
// among live ones.
void BM_ParticlesUpdateKeepingAlive(benchmark::State& state) {
    QN::ParticleFX fx;
    buildEffect(fx, static_cast<int>(state.range(0)), false, false);
    for (int i = 0; i < 60; ++i) fx.update(1.0f / 60.0f);
    for (auto _ : state) fx.update(1.0f / 60.0f);
    countParticles(state, fx);
}
BENCHMARK(BM_ParticlesUpdateKeepingAlive)
    ->ArgName("alive")
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(50000)
    ->Unit(benchmark::kMicrosecond);

void BM_ParticlesUpdateAndDraw(benchmark::State& state) {
    benchdemo::DemoMedia media;
    if (!media.create()) {
        state.SkipWithError("no render device or demo media");
        return;
    }
    {
        QN::ParticleFX fx;
        buildEffect(fx, kParticles, state.range(0) != 0, true);
        drawFrames(state, fx);
    }
}
BENCHMARK(BM_ParticlesUpdateAndDraw)->ArgName("tails")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The side-by-side workload's frame: N soft discs, advanced (unless told not to) and drawn.
void softDiscFrames(benchmark::State& state, bool advance) {
    benchdemo::DemoMedia media;
    if (!media.create()) {
        state.SkipWithError("no render device or demo media");
        return;
    }
    {
        QN::ParticleFX fx;
        peerbench::buildParticles(fx, static_cast<int>(state.range(0)),
                                  peerbench::makeSprite(peerbench::pictures()[2]));
        QN::TextureManager::getInstance()->uploadTextures();
        drawFrames(state, fx, advance);
    }
}

void BM_ParticlesSoftDiscFrame(benchmark::State& state) { softDiscFrames(state, true); }
BENCHMARK(BM_ParticlesSoftDiscFrame)->ArgName("count")->Arg(kParticles)->Arg(50000)->Unit(benchmark::kMillisecond);

// The same frame without the update: what drawing the particles costs on its own.
void BM_ParticlesSoftDiscDraw(benchmark::State& state) { softDiscFrames(state, false); }
BENCHMARK(BM_ParticlesSoftDiscDraw)->ArgName("count")->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
