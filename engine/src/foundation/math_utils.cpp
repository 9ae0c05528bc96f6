/*
 * Stateless helpers for angles, hit tests and forward memory copies.
 */
#include "foundation/math_utils.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "foundation/rect.h"
#include "foundation/vector2.h"

namespace QN {

float angleBetween(const Vector2<float>& a, const Vector2<float>& b) {
    // The arguments are the negated cross product and the dot product, so neither vector needs
    // normalising: a = (1, 0) and b = (0, 1) give atan2(-1, 0), or -pi/2.
    return std::atan2(b.x * a.y - a.x * b.y, a.x * b.x + a.y * b.y);
}

bool isPointInRect(const Rect& rect, const Vector2<float>& point) { return rect.contains(point); }

void copyMemory(void* dst, const void* src, size_t size) {
    uint8_t* d = static_cast<uint8_t*>(dst);
    const uint8_t* s = static_cast<const uint8_t*>(src);
    if ((reinterpret_cast<uintptr_t>(d) & 3u) == 0 && (reinterpret_cast<uintptr_t>(s) & 3u) == 0) {
        // Leaves at most three bytes for the loop below.
        for (; size >= 4; size -= 4, d += 4, s += 4) {
            uint32_t word;
            std::memcpy(&word, s, 4);
            std::memcpy(d, &word, 4);
        }
    }
    for (; size > 0; --size) *d++ = *s++;
}

}  // namespace QN
