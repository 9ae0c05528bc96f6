// 10,000 live particles of one effect advanced each frame, and advanced and drawn on the
// offscreen GL device, each with and without tails. Drawn particles use the demo's
// sprites (tails need the meshed one). The update alone is also run at 10,000, 20,000 and
// 50,000 live particles: its cost per particle should not grow with the count.
#include <benchmark/benchmark.h>

#include "demo_media.h"
#include "particles/particle_affectors.h"
#include "particles/particle_emitter_shapes.h"
#include "particles/particle_fx.h"

namespace {

constexpr int kParticles = 10000;

QN::TimedValueInterval<float> flat(float value) { return QN::TimedValueInterval<float>(1, value, value); }

// A box emitter that keeps kParticles alive: each lives 2 s, the rate refills them. A
// drawn one loads its sprite from the demo's sprite file when it starts.
void buildEffect(QN::ParticleFX& fx, bool tails, bool drawn, int particles = kParticles) {
    auto* box = new QN::ParticleBoxEmitter();
    if (drawn) {
        box->mSpriteFileName = "fx_sprites_lua";
        box->mSpriteTableName = tails ? "streak" : "spark";
    }
    box->mRect = QN::Rect(-100, -100, 100, 100);
    box->mEmitRate = flat(static_cast<float>(particles));
    box->mInitialLifeTime = flat(2.0f);
    box->mInitialScaleX = flat(1.0f);
    box->mInitialScaleY = flat(1.0f);
    box->mParticleColor = QN::TimedValueInterval<QN::Color>(1, QN::Color(255), QN::Color(255));
    box->mMaxParticlesCount = particles;
    box->mEmitterLifeTime = -1.0f;
    box->mLooped = true;
    box->mUseTails = tails;
    box->getTailSettings().mMaxSegments = 8;
    box->getTailSettings().mHeadSize = 4;
    box->getTailSettings().mFadeSpeed = 30.0f;
    auto* gravity = new QN::ParticleGravityAffector();
    gravity->mForce = flat(40.0f);
    box->mParticleAffectors.push_back(gravity);
    auto* linear = new QN::ParticleLinearMovementAffector();
    linear->mInitialDirection =
        QN::ValueRange<QN::Vector2<float>>(QN::Vector2<float>(-1, -1), QN::Vector2<float>(1, -1));
    linear->mInitialVelocity = flat(60.0f);
    box->mParticleAffectors.push_back(linear);
    fx.addEmitter(box);
    fx.init();
    for (int i = 0; i < 120; ++i) fx.update(1.0f / 60.0f);
}

void BM_ParticlesUpdate(benchmark::State& state) {
    QN::ParticleFX fx;
    buildEffect(fx, state.range(0) != 0, false);
    for (auto _ : state) fx.update(1.0f / 60.0f);
    state.counters["live"] = fx.getEmitters()[0]->getLiveCount();
    state.SetItemsProcessed(state.iterations() * fx.getEmitters()[0]->getLiveCount());
}
BENCHMARK(BM_ParticlesUpdate)->ArgName("tails")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One emitter keeping N alive past its first deaths, so births go to records freed
// among live ones; items are live particles, so the rate gives the cost per particle.
void BM_ParticlesUpdateKeepingAlive(benchmark::State& state) {
    QN::ParticleFX fx;
    buildEffect(fx, false, false, static_cast<int>(state.range(0)));
    for (int i = 0; i < 180; ++i) fx.update(1.0f / 60.0f);
    int64_t particles = 0;
    for (auto _ : state) {
        fx.update(1.0f / 60.0f);
        particles += fx.getEmitters()[0]->getLiveCount();
    }
    state.counters["live"] = fx.getEmitters()[0]->getLiveCount();
    state.counters["ns_per_particle"] =
        benchmark::Counter(static_cast<double>(particles), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(particles);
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
    QN::RenderSystem* render = QN::RenderSystem::getInstance();
    {
        QN::ParticleFX fx;
        buildEffect(fx, state.range(0) != 0, true);
        for (auto _ : state) {
            render->beginFrame();
            fx.update(1.0f / 60.0f);
            fx.render();
            render->flush();
            render->endScene();
        }
        state.counters["live"] = fx.getEmitters()[0]->getLiveCount();
        state.SetItemsProcessed(state.iterations() * fx.getEmitters()[0]->getLiveCount());
    }
}
BENCHMARK(BM_ParticlesUpdateAndDraw)->ArgName("tails")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
