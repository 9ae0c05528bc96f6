#pragma once

#include <cstdint>
#include <vector>

namespace QN::platform {

// The monotonic high-resolution counter, in ticks of counterFrequency() per second.
int64_t readCounter();
int64_t counterFrequency();

// Suspends the calling thread for at least the given time.
void sleepMilliseconds(unsigned int milliseconds);

// The processors the calling thread may run on, in ascending order.
std::vector<int> currentThreadProcessors();

}  // namespace QN::platform
