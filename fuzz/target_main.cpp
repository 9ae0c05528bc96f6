// libFuzzer's entry for an executable that links exactly one target body.
#include <cstdio>
#include <cstdlib>

#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzztarget::Body body = [] {
        const std::vector<std::string> all = fuzztarget::names();
        if (all.size() != 1) {
            std::fprintf(stderr, "a fuzz executable links one target body, not %zu\n", all.size());
            std::abort();
        }
        return fuzztarget::find(all.front());
    }();
    return body(data, size);
}
