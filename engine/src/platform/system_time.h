#pragma once

#include <cstdint>
#include <vector>

namespace QN::platform {

// The monotonic high-resolution counter, in ticks of counterFrequency() per second.
int64_t readCounter();
int64_t counterFrequency();

// Suspends the calling thread for at least the given time.
void sleepMilliseconds(unsigned int milliseconds);

// A saved processor-affinity mask of a thread.
struct AffinityMask {
    static constexpr int kBytes = 128;
    unsigned char bits[kBytes] = {};
    bool valid = false;
};

// Pins the calling thread to the first processor it may run on now and returns the mask
// it had before (invalid when the mask could not be read or changed).
AffinityMask pinCurrentThreadToFirstProcessor();
// Gives the calling thread a saved mask back; an invalid mask changes nothing.
void restoreCurrentThreadAffinity(const AffinityMask& mask);
// The processors the calling thread may run on, in ascending order.
std::vector<int> currentThreadProcessors();

}  // namespace QN::platform
