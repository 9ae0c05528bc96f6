#pragma once

// A fuzz target's body: one input's bytes in, 0 out. Each fuzz_NAME.cpp defines its body
// with QN_FUZZ_TARGET(NAME, data, size), and the body registers itself under NAME, the
// name of its corpus folder tests/fuzz_corpus/NAME. A libFuzzer executable links one body
// and target_main.cpp; the corpus replay test links them all.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzztarget {

using Body = int (*)(const uint8_t* data, size_t size);

struct Registration {
    Registration(const char* name, Body body);
};

// The body registered under name, or nullptr.
Body find(const std::string& name);
// Every registered name, sorted.
std::vector<std::string> names();

// What a reader promises and does not keep ends the run as a crash.
inline void check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace fuzztarget

#define QN_FUZZ_TARGET(name, data, size)                                                     \
    static int fuzzBody_##name(const uint8_t* data, size_t size);                            \
    static const ::fuzztarget::Registration fuzzRegistration_##name(#name, fuzzBody_##name); \
    static int fuzzBody_##name(const uint8_t* data, size_t size)
