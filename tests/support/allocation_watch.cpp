#include "allocation_watch.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QN_TEST_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QN_TEST_SANITIZER_ALLOCATOR 1
#endif
#endif

namespace {

std::atomic<bool> gWatching{false};
std::atomic<size_t> gLargest{0};

void noteBlock(size_t size) {
    if (!gWatching.load(std::memory_order_relaxed)) return;
    size_t seen = gLargest.load(std::memory_order_relaxed);
    while (size > seen && !gLargest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}

}  // namespace

#ifdef QN_TEST_SANITIZER_ALLOCATOR

// The sanitizer runtime's own entry point (GCC ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));

namespace {

void onMalloc(const volatile void*, size_t size) { noteBlock(size); }
void onFree(const volatile void*) {}
bool installWatch() { return __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0; }

}  // namespace

#else

// Without a sanitizer's allocator these stand in front of the C library's for the whole
// process: the shared libraries' calls and operator new come here too. The watch runs in
// the caller's own process, so what the watched code leaves behind stays visible.
extern "C" {

void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);

void* malloc(size_t size) noexcept {
    noteBlock(size);
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) noexcept {
    noteBlock(size != 0 && count > SIZE_MAX / size ? SIZE_MAX : count * size);
    return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) noexcept {
    noteBlock(size);
    return __libc_realloc(block, size);
}

}  // extern "C"

namespace {

bool installWatch() { return true; }

}  // namespace

#endif

namespace testfiles {

bool runsWithinMemory(size_t limit, const std::function<void()>& fn, std::string& detail) {
    static const bool installed = installWatch();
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

}  // namespace testfiles
