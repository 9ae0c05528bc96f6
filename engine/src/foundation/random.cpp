/*
 * Steps one atomic 32-bit state shared by all threads, so a seed fixes the sequence.
 */
#include "foundation/random.h"

#include <atomic>

namespace QN {

static std::atomic<unsigned int> gRandomState{1};

int rand() {
    unsigned int previous = gRandomState.load(std::memory_order_relaxed);
    unsigned int next;
    do {
        // A failed exchange reloads previous, so the step is recomputed from the newer state.
        next = previous * 214013u + 2531011u;
    } while (!gRandomState.compare_exchange_weak(previous, next, std::memory_order_relaxed));
    // From state 1, next is 2745024 and the result is 41.
    return static_cast<int>((next >> 16) & 0x7FFF);
}

void srand(unsigned int value) { gRandomState.store(value, std::memory_order_relaxed); }

float randomUnit() { return static_cast<float>(rand()) / static_cast<float>(kRandMax); }

}  // namespace QN
