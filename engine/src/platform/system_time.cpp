/*
 * Wraps the POSIX clock, sleep and thread affinity calls in plain integers and vectors.
 */
#include "platform/system_time.h"

#include <pthread.h>
#include <sched.h>

#include <cerrno>
#include <ctime>

namespace QN::platform {

int64_t readCounter() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds are widened before the multiplication, which would overflow 32 bits.
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64_t counterFrequency() { return 1000000000; }

void sleepMilliseconds(unsigned int milliseconds) {
    timespec remaining{};
    // Split because tv_nsec must stay below one billion: 2500 ms becomes 2 s and 500000000 ns.
    remaining.tv_sec = milliseconds / 1000;
    remaining.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000;
    // A signal handler may cut the sleep short; sleep the rest.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

static bool readAffinity(cpu_set_t& set) {
    CPU_ZERO(&set);
    return pthread_getaffinity_np(pthread_self(), sizeof(set), &set) == 0;
}

std::vector<int> currentThreadProcessors() {
    std::vector<int> processors;
    cpu_set_t set;
    // A failed query gives an empty list, which callers must tell from a real set.
    if (!readAffinity(set)) return processors;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set)) processors.push_back(cpu);
    }
    return processors;
}

}  // namespace QN::platform
