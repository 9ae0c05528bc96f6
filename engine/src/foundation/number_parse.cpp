/*
 * Parses at 64 bits and then clamps, so results do not depend on the platform's width of long.
 */
#include "foundation/number_parse.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace QN {

int32_t strtol32(const char* text, const char** end, int base) {
    char* stop = nullptr;
    long long value = std::strtoll(text, &stop, base);
    if (end != nullptr) *end = stop;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

uint32_t strtoul32(const char* text, const char** end, int base) {
    char* stop = nullptr;
    errno = 0;
    unsigned long long value = std::strtoull(text, &stop, base);
    if (end != nullptr) *end = stop;
    // strtoull applies a minus sign without reporting it, so the leading blanks are skipped again
    // to find it.
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = (*p == '-');
    // Tested before the sign, because a value too large for 64 bits saturates even when negative.
    if (errno == ERANGE) return UINT32_MAX;
    if (negative) {
        // Undoes the 64-bit negation: "-1" arrives as 2^64 - 1, has magnitude 1 and returns
        // 4294967295.
        unsigned long long magnitude = 0ULL - value;
        if (magnitude > UINT32_MAX) return UINT32_MAX;
        return static_cast<uint32_t>(0u - static_cast<uint32_t>(magnitude));
    }
    if (value > UINT32_MAX) return UINT32_MAX;
    return static_cast<uint32_t>(value);
}

int32_t doubleToInt32(double value) {
    // NaN fails both range checks below and would reach an undefined cast.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace QN
