#include <benchmark/benchmark.h>

#include <vector>

#include "foundation/engine_allocators.h"

// The pointers are not passed through DoNotOptimize: with GCC and AddressSanitizer its
// "+m,r" form can hand back a different value. alloc and dealloc write the unit table,
// which ClobberMemory keeps observable.

// One block taken and returned: the cost of an XML file's buffer.
static void BM_BuddyAllocFree(benchmark::State& state) {
    EngineBuddyAllocator buddy;
    size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void* p = buddy.alloc(size);
        benchmark::ClobberMemory();
        buddy.dealloc(p, size);
    }
}
BENCHMARK(BM_BuddyAllocFree)->Arg(1)->Arg(16384)->Arg(65536)->Arg(1048576)->Arg(2097152);

// First fit over a nearly full arena: the scan passes every taken unit.
static void BM_BuddyAllocFreeNearlyFull(benchmark::State& state) {
    EngineBuddyAllocator buddy;
    std::vector<void*> held;
    for (size_t i = 0; i + 1 < EngineBuddyAllocator::kUnitCount; ++i) held.push_back(buddy.alloc(16384));
    for (auto _ : state) {
        void* p = buddy.alloc(16384);
        benchmark::ClobberMemory();
        buddy.dealloc(p, 16384);
    }
    for (void* p : held) buddy.dealloc(p, 16384);
}
BENCHMARK(BM_BuddyAllocFreeNearlyFull);

// A mixed burst of sizes allocated, then freed in reverse.
static void BM_BuddyMixedBurst(benchmark::State& state) {
    EngineBuddyAllocator buddy;
    const size_t sizes[] = {100, 20000, 16384, 70000, 5000, 200000, 40000, 1};
    void* blocks[8];
    for (auto _ : state) {
        for (int i = 0; i < 8; ++i) blocks[i] = buddy.alloc(sizes[i]);
        for (int i = 7; i >= 0; --i) buddy.dealloc(blocks[i], sizes[i]);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuddyMixedBurst);
