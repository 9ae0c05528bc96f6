/*
 * Times QN::formatString on a short format with text and a number, and on one 2,000-character
 * argument.
 */
#include <benchmark/benchmark.h>

#include "foundation/log_system.h"

static void BM_FormatStringShort(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(QN::formatString("Init %s... %i", "FileSystem", 9));
    }
}
BENCHMARK(BM_FormatStringShort);

static void BM_FormatStringCut(benchmark::State& state) {
    // Made once, outside the timed loop.
    std::string longText(2000, 'x');
    for (auto _ : state) {
        benchmark::DoNotOptimize(QN::formatString("%s", longText.c_str()));
    }
}
BENCHMARK(BM_FormatStringCut);
