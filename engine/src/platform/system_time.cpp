#include "platform/system_time.h"

#include <pthread.h>
#include <sched.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace QN::platform {

static_assert(sizeof(cpu_set_t) <= AffinityMask::kBytes, "affinity mask storage too small");

int64_t readCounter() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64_t counterFrequency() { return 1000000000; }

void sleepMilliseconds(unsigned int milliseconds) {
    timespec remaining{};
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

AffinityMask pinCurrentThreadToFirstProcessor() {
    AffinityMask previous;
    cpu_set_t current;
    if (!readAffinity(current)) return previous;

    int first = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &current)) {
            first = cpu;
            break;
        }
    }
    if (first < 0) return previous;

    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    CPU_SET(first, &pinned);
    if (pthread_setaffinity_np(pthread_self(), sizeof(pinned), &pinned) != 0) return previous;

    std::memcpy(previous.bits, &current, sizeof(current));
    previous.valid = true;
    return previous;
}

void restoreCurrentThreadAffinity(const AffinityMask& mask) {
    if (!mask.valid) return;
    cpu_set_t set;
    std::memcpy(&set, mask.bits, sizeof(set));
    pthread_setaffinity_np(pthread_self(), sizeof(set), &set);
}

std::vector<int> currentThreadProcessors() {
    std::vector<int> processors;
    cpu_set_t set;
    if (!readAffinity(set)) return processors;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set)) processors.push_back(cpu);
    }
    return processors;
}

}  // namespace QN::platform
