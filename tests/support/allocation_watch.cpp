#include "allocation_watch.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>

#if defined(__SANITIZE_ADDRESS__)
#define QN_TEST_HAS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QN_TEST_HAS_ASAN 1
#endif
#endif

#ifdef QN_TEST_HAS_ASAN
// The sanitizer runtime's own entry point (GCC ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
#endif

namespace testfiles {

#ifdef QN_TEST_HAS_ASAN

namespace {

std::atomic<bool> gWatching{false};
std::atomic<size_t> gLargest{0};

void onMalloc(const volatile void*, size_t size) {
    if (!gWatching.load(std::memory_order_relaxed)) return;
    size_t seen = gLargest.load(std::memory_order_relaxed);
    while (size > seen && !gLargest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}

void onFree(const volatile void*) {}

}  // namespace

bool runsWithinMemory(size_t limit, const std::function<void()>& fn, std::string& detail) {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    if (!installed) {
        detail = "the sanitizer's allocation hooks could not be installed";
        return false;
    }
    gLargest.store(0);
    gWatching.store(true);
    fn();
    gWatching.store(false);
    const size_t largest = gLargest.load();
    detail = "largest block asked for: " + std::to_string(largest) + " bytes";
    return largest <= limit;
}

#else

namespace {

size_t currentAddressSpace() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace

bool runsWithinMemory(size_t limit, const std::function<void()>& fn, std::string& detail) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        detail = "fork failed";
        return false;
    }
    if (child == 0) {
        const rlim_t bound = currentAddressSpace() + limit;
        struct rlimit rl {bound, bound};
        if (setrlimit(RLIMIT_AS, &rl) != 0) _exit(3);
        fn();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    detail = ok ? "finished within the limit" : "the child failed under the address-space limit";
    return ok;
}

#endif

}  // namespace testfiles
