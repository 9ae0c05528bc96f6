// One streamer pass over a world of 100 views with everything wanted already loaded: the
// wishes reset, the neighbourhood walk, the sort and the scans for views to drop or load,
// as the idle thread runs it every 250 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "game_state/view.h"
#include "game_task_manager.h"
#include "view_streamer.h"
#include "xml_test_files.h"

namespace {

class FixedTop : public HOG::GameTaskGate {
public:
    explicit FixedTop(HOG::View* top) : mTop(top) {}
    bool isBusy() const override { return false; }
    HOG::View* getTopView() override { return mTop; }
    bool isViewActive(const HOG::View*) const override { return true; }

private:
    HOG::View* mTop;
};

void BM_ViewStreamerPassOver100Views(benchmark::State& state) {
    xmltest::XmlEnvironment files;
    constexpr int kCount = 100;
    std::vector<std::unique_ptr<HOG::View>> owned;
    std::vector<HOG::View*> views;
    for (int i = 0; i < kCount; ++i) {
        HOG::ViewDescription description;
        description.id = i;
        // Every fourth view a close-up, every tenth kept loaded.
        description.type = i % 4 == 3 ? 1 : 0;
        description.doNotUnloadResources = i % 10 == 9 ? 1 : 0;
        owned.push_back(std::make_unique<HOG::View>());
        owned.back()->initFromDescription(description);
        views.push_back(owned.back().get());
    }
    // A ring, each view also listing the views two steps away.
    for (int i = 0; i < kCount; ++i) {
        for (int step : {1, -1, 2, -2}) views[i]->addNeighbour(views[(i + step + kCount) % kCount]);
    }
    FixedTop top(views[0]);
    HOG::ViewStreamer streamer;
    streamer.setTopViewSource(&top);
    streamer.setViews(&views);
    while (streamer.runPass() != 0) {
    }
    for (auto _ : state) benchmark::DoNotOptimize(streamer.runPass());
    state.counters["queued"] = streamer.getQueueLength();
}
BENCHMARK(BM_ViewStreamerPassOver100Views);

}  // namespace
