// Queuing and running game tasks: a full immediate list of bound calls, with and without
// a text argument (the only allocation a task makes is its text's copy).
#include <benchmark/benchmark.h>

#include "game_task_manager.h"
#include "foundation/log_system.h"

namespace {

struct Counter {
    int calls = 0;
    void tick() { ++calls; }
    void named(const char* name) { calls += name[0] != 0 ? 1 : 0; }
};

void BM_GameTasksQueueAndRun(benchmark::State& state) {
    QN::LogSystem log;
    HOG::GameTaskManager tasks;
    Counter counter;
    const bool withText = state.range(0) != 0;
    for (auto _ : state) {
        for (int i = 0; i < HOG::GameTaskManager::kListSize; ++i) {
            if (withText) {
                tasks.queueCall(&counter, &Counter::named, "view_hall");
            } else {
                tasks.queueCall(&counter, &Counter::tick);
            }
        }
        tasks.update();
    }
    benchmark::DoNotOptimize(counter.calls);
    state.SetItemsProcessed(state.iterations() * HOG::GameTaskManager::kListSize);
    state.SetLabel(withText ? "text argument" : "no argument");
}
BENCHMARK(BM_GameTasksQueueAndRun)->Arg(0)->Arg(1);

}  // namespace
