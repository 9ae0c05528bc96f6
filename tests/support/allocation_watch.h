#pragma once

// Whether code stays within a memory bound when a file's claim would have it allocate
// far more.

#include <cstddef>
#include <functional>
#include <string>

namespace testfiles {

// Runs fn and tells whether it never asked for a heap block larger than limit bytes.
// Sanitized builds watch every allocation through the sanitizer's hooks (their shadow
// memory rules out an address-space limit); other builds run fn in a child process
// whose address space may grow by at most limit bytes. detail says what went wrong.
bool runsWithinMemory(size_t limit, const std::function<void()>& fn, std::string& detail);

}  // namespace testfiles
