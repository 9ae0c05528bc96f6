#pragma once

#include <cstdint>

namespace QN {

// strtol with the 32-bit long of the original platform: the result saturates to
// [-2147483648, 2147483647]. end (optional) receives the first unparsed character.
int32_t strtol32(const char* text, const char** end = nullptr, int base = 10);
// strtoul with a 32-bit unsigned long: saturates to 4294967295; a leading '-' negates modulo 2^32.
uint32_t strtoul32(const char* text, const char** end = nullptr, int base = 10);
// A double converted to int32 without undefined behaviour: truncated toward zero,
// saturated at the ends, NaN gives 0.
int32_t doubleToInt32(double value);

}  // namespace QN
