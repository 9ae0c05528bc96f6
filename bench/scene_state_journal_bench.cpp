// The journal's add at the sizes a long game reaches: every add walks the held records
// for the one it replaces.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "scene_state_journal.h"

namespace {

std::vector<HOG::SceneStateRecord> nodeRecords(int count) {
    std::vector<HOG::SceneStateRecord> records;
    for (int i = 0; i < count; ++i) {
        const std::string name = "node_" + std::to_string(i);
        records.push_back(HOG::SceneStateRecord::make(i % 40, HOG::SceneStateRecord::kPlay, name.c_str(), true));
    }
    return records;
}

// A journal of range(0) records; each add replaces the oldest one, which moves to the end.
void BM_SceneStateJournalSupersede(benchmark::State& state) {
    const std::vector<HOG::SceneStateRecord> records = nodeRecords(static_cast<int>(state.range(0)));
    HOG::SceneStateJournal journal;
    for (const HOG::SceneStateRecord& record : records) journal.add(record);
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(journal.add(records[next]));
        next = (next + 1) % records.size();
    }
}
BENCHMARK(BM_SceneStateJournalSupersede)->Arg(64)->Arg(1024)->Arg(2048);

// The same while the replay guard is raised: the held records are also searched for an
// identical one.
void BM_SceneStateJournalGuardedRepeat(benchmark::State& state) {
    const std::vector<HOG::SceneStateRecord> records = nodeRecords(static_cast<int>(state.range(0)));
    HOG::SceneStateJournal journal;
    for (const HOG::SceneStateRecord& record : records) journal.add(record);
    journal.raiseReplayGuard();
    for (auto _ : state) benchmark::DoNotOptimize(journal.add(records.back()));
}
BENCHMARK(BM_SceneStateJournalGuardedRepeat)->Arg(1024)->Arg(2048);

}  // namespace
