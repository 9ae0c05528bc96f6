// Scene trees of 2,000 nodes updated (and drawn, on the offscreen GL device) each frame,
// and key-frame track evaluation as the key count grows.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "picture_node.h"
#include "bench_render_scene.h"
#include "scene/scene_globals.h"
#include "scene/scene_node.h"
#include "drawing/sprite.h"
#include "drawing/texture.h"

namespace {

// The node count of the tree follows from these two, and both tree benchmarks use the same formula
// for their items per second.
constexpr int kGroups = 50;
constexpr int kPerGroup = 39;  // 1 root + 50 groups + 1,950 leaves = 2,001 nodes

// Every node moves, turns and fades on a looped two-second track.
void animate(SG::ISceneNode* node, int n) {
    // Lays the nodes out in rows of 200, one unit apart, with 20 units between rows: n = 450 lands
    // at x 50, y 40.
    node->setPosition(QN::Vector2<float>(static_cast<float>(n % 200), static_cast<float>((n / 200) * 20)));
    node->setPosZ(static_cast<float>(n % 7));
    // All three keys are captured from the same pose, and only key 1, at frame 24, is edited
    // below. The first and last keys stay equal, so the loop closes without a jump.
    node->captureKeyFrame(0);
    node->captureKeyFrame(24);
    node->captureKeyFrame(48);
    node->getParameterValue<float>("posX", 1) += 10.0f;
    node->getParameterValue<float>("rotation", 1) = 45.0f;
    node->getParameterValue<QN::Color>("color", 1) = QN::Color(255, 128, 64, 200);
    node->setLooped(true, false);
    node->play(false);
    // Staggers the nodes along the track, so they are not all at the same key at once: node 50
    // starts at frame 2.
    node->setFrame(n % 48);
}

// Numbers nodes depth first: group 0 is 0, its leaves are 1 to 39, group 1 is 40. The root gets no
// track. A null texture gives plain leaves with nothing to draw; otherwise the texture has to
// outlive the tree.
std::unique_ptr<SG::ISceneNode> buildTree(QN::Texture* texture) {
    auto root = std::make_unique<SG::ISceneNode>();
    int n = 0;
    for (int g = 0; g < kGroups; ++g) {
        SG::ISceneNode* group = new SG::ISceneNode();
        root->addChild(group, true);
        animate(group, n++);
        for (int i = 0; i < kPerGroup; ++i) {
            SG::ISceneNode* leaf = texture != nullptr ? new scenetest::PictureNode(texture, QN::Vector2<float>(8, 8)) : new SG::ISceneNode();
            group->addChild(leaf, true);
            animate(leaf, n++);
        }
    }
    // The first pass over the new tree happens here, outside the timed loops.
    root->update(0.0f);
    return root;
}

void BM_SceneTreeUpdate(benchmark::State& state) {
    std::unique_ptr<SG::ISceneNode> root = buildTree(nullptr);
    for (auto _ : state) {
        root->update(1.0f / 60.0f);
        benchmark::ClobberMemory();
    }
    // One iteration updates 1 + 50 * 40 = 2,001 nodes, so the reported rate is nodes per second.
    state.SetItemsProcessed(state.iterations() * (1 + kGroups * (kPerGroup + 1)));
}
BENCHMARK(BM_SceneTreeUpdate)->Unit(benchmark::kMicrosecond);

void BM_SceneTreeUpdateAndDraw(benchmark::State& state) {
    BenchRenderScene scene;
    QN::Texture* texture = nullptr;
    if (!scene.createWithTexture(256, 256, texture)) {
        state.SkipWithError("no render device or texture");
        return;
    }
    std::unique_ptr<SG::ISceneNode> root = buildTree(texture);
    for (auto _ : state) {
        scene.render->beginFrame();
        root->update(1.0f / 60.0f);
        root->renderTree();
        scene.render->flush();
        scene.render->endScene();
    }
    state.SetItemsProcessed(state.iterations() * (1 + kGroups * (kPerGroup + 1)));
    root.reset();  // sprites give their texture back before the managers go
}
BENCHMARK(BM_SceneTreeUpdateAndDraw)->Unit(benchmark::kMillisecond);

// One float track over state.range(0) key frames, advanced across the whole range.
void BM_TrackEvaluation(benchmark::State& state) {
    const int keys = static_cast<int>(state.range(0));
    SG::SceneNodeAnimation animation(true);
    float value = 0.0f;
    animation.bindParameter<float>("v", &value);
    for (int k = 0; k < keys; ++k) {
        animation.addKeyFrame(k * 6, false);
        animation.getParameterValue<float>("v", k) = static_cast<float>(k);
    }
    // Without looping, the track would reach its end after about 97 iterations and the rest would
    // measure a finished animation.
    animation.setLooped(true);
    // A step is the same share of the track at any key count, so more keys also means more keys
    // passed per step: about 1.3 intervals with 128 keys, a hundredth of one with 2.
    const float step = animation.getDuration() / 97.0f;
    for (auto _ : state) {
        animation.advance(step);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["keys"] = keys;
}
BENCHMARK(BM_TrackEvaluation)->Arg(2)->Arg(8)->Arg(32)->Arg(128);

}  // namespace
