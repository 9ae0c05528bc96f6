// A program that fails on purpose, for the crash handler's tests.
//   crash_child MODE [DESCRIPTION]
// MODE: null (store through a null pointer), thread (the same on a second thread), raise (SIGSEGV sent to itself), abort,
// divide (integer division by zero), trap (illegal instruction), overflow (endless
// recursion that runs out of stack), assert (the fatal
// error reporter with DESCRIPTION). Every log line goes to standard error framed
// as "<log>LINE</log>\n". The signal modes arm an allocation tripwire just before
// they crash: any malloc or free from then on (in the crash handler) prints
// kAllocationMarker on standard error.
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "foundation/crash_handler.h"
#include "foundation/thread.h"
#include "foundation/fatal_error.h"
#include "foundation/log_system.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QN_SANITIZER_MALLOC_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QN_SANITIZER_MALLOC_HOOKS 1
#endif
#endif

#if defined(QN_SANITIZER_MALLOC_HOOKS)
// The sanitizers' runtime interface (its header comes with clang only).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
#endif

namespace {

constexpr char kAllocationMarker[] = "crash_child: the heap was used after the crash\n";

volatile bool gAllocationsArmed = false;
volatile bool gAllocationSeen = false;

void noteAllocation() {
    if (!gAllocationsArmed || gAllocationSeen) return;
    gAllocationSeen = true;
    ssize_t written = write(STDERR_FILENO, kAllocationMarker, sizeof(kAllocationMarker) - 1);
    (void)written;
}

void armAllocationTripwire() { gAllocationsArmed = true; }

}  // namespace

#if defined(QN_SANITIZER_MALLOC_HOOKS)
namespace {
void onSanitizerMalloc(const volatile void*, size_t) { noteAllocation(); }
void onSanitizerFree(const volatile void*) { noteAllocation(); }
struct InstallHooks {
    InstallHooks() { __sanitizer_install_malloc_and_free_hooks(onSanitizerMalloc, onSanitizerFree); }
} gInstallHooks;
}  // namespace
#else
// Plain builds: the C library's allocator behind counting entry points.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void __libc_free(void* pointer);
void* malloc(size_t size) {
    noteAllocation();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    noteAllocation();
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, size_t size) {
    noteAllocation();
    return __libc_realloc(pointer, size);
}
void free(void* pointer) {
    if (pointer != nullptr) noteAllocation();
    __libc_free(pointer);
}
}
#endif

namespace {

class StderrLog : public QN::ILogListener {
public:
    void onLogMessage(const std::string& message, int) override {
        std::string framed = "<log>" + message + "</log>\n";
        size_t done = 0;
        while (done < framed.size()) {
            ssize_t written = write(STDERR_FILENO, framed.data() + done, framed.size() - done);
            if (written <= 0) return;
            done += static_cast<size_t>(written);
        }
    }
};

volatile uintptr_t gZero = 0;

// Sanitizers would report these themselves; the crash handler must see the signal.
__attribute__((noinline, no_sanitize("undefined", "address"))) void storeThroughNull() {
    armAllocationTripwire();
    *reinterpret_cast<volatile int*>(gZero) = 42;
}

__attribute__((noinline, no_sanitize("undefined"))) int divideByZero() {
    volatile int numerator = 7;
    volatile int denominator = static_cast<int>(gZero);
    armAllocationTripwire();
    return numerator / denominator;
}

__attribute__((noinline)) int recurse(int depth) {
    if (depth == 0) armAllocationTripwire();
    volatile char frame[256];
    frame[0] = static_cast<char>(depth);
    return recurse(depth + 1) + frame[0];
}

}  // namespace

// Runs body on a QN::Thread, the way engine workers run.
template <typename Body>
void runOnEngineThread(Body body) {
    static Body sBody = body;
    QN::Thread thread;
    thread.start([](void*) { sBody(); }, nullptr, 0);
    thread.join();
}

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    QN::LogSystem logSystem;
    logSystem.addListener(new StderrLog);
    QN::installCrashHandler();

    const char* mode = argv[1];
    if (std::strcmp(mode, "null") == 0) storeThroughNull();
    else if (std::strcmp(mode, "thread") == 0) std::thread(storeThroughNull).join();
    else if (std::strcmp(mode, "raise") == 0) {
        armAllocationTripwire();
        std::raise(SIGSEGV);
    } else if (std::strcmp(mode, "abort") == 0) {
        armAllocationTripwire();
        std::abort();
    }
    else if (std::strcmp(mode, "divide") == 0) return divideByZero();
    else if (std::strcmp(mode, "trap") == 0) {
        armAllocationTripwire();
        __builtin_trap();
    }
    else if (std::strcmp(mode, "overflow") == 0) return recurse(0);
    else if (std::strcmp(mode, "thread-overflow") == 0) runOnEngineThread([] { recurse(0); });
    else if (std::strcmp(mode, "assert") == 0) QN::reportAssert("QN", argc > 2 ? argv[2] : "", "crash_child", 40);
    return 1;  // still alive: the crash did not happen
}
