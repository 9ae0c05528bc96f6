#pragma once

// Fuzz inputs as files that the archive readers can open by path.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzfiles {

// An anonymous file holding the bytes (-1 when none can be made); the caller closes it.
inline int descriptorWith(const uint8_t* data, size_t size, const char* name) {
    int descriptor = memfd_create(name, MFD_CLOEXEC);
    if (descriptor < 0) return -1;
    size_t written = 0;
    while (written < size) {
        ssize_t n = write(descriptor, data + written, size - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    return descriptor;
}

inline std::string pathOf(int descriptor) { return "/proc/self/fd/" + std::to_string(descriptor); }

}  // namespace fuzzfiles
