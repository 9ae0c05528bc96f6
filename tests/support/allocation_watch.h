#pragma once

// Whether code stays within a memory bound when a file's claim would have it allocate
// far more.

#include <cstddef>
#include <functional>
#include <string>

namespace testfiles {

// Runs fn in the calling thread and tells whether it never asked for a heap block larger
// than limit bytes (malloc, calloc, realloc and operator new, in any library). Sanitized
// builds watch through the sanitizer's hooks, other builds through the test program's own
// malloc in front of the C library's. detail names the largest block asked for.
bool runsWithinMemory(size_t limit, const std::function<void()>& fn, std::string& detail);

}  // namespace testfiles
