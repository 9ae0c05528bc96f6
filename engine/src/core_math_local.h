#pragma once

// The value types the data readers and the workspace mapping need. Uses the engine's
// own math headers when they are present, and a minimal stand-in of the same layout
// otherwise; only the constructors and members shared with the full types are used.

#include <cstdint>

#if __has_include("vector2.h")
#include "vector2.h"
#else
namespace QN {
template <typename T>
struct Vector2 {
    T x{};
    T y{};
    Vector2() = default;
    Vector2(T ax, T ay) : x(ax), y(ay) {}
};
}  // namespace QN
#endif

#if __has_include("rect.h")
#include "rect.h"
#else
namespace QN {
struct Rect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    Rect() = default;
    Rect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
};
}  // namespace QN
#endif

#if __has_include("color.h")
#include "color.h"
#else
namespace QN {
// One packed word 0xAARRGGBB.
struct Color {
    uint32_t value = 0;
    Color() = default;
    Color(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
        : value((uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b)) {}
    uint8_t getAlpha() const { return uint8_t(value >> 24); }
    uint8_t getRed() const { return uint8_t(value >> 16); }
    uint8_t getGreen() const { return uint8_t(value >> 8); }
    uint8_t getBlue() const { return uint8_t(value); }
};
}  // namespace QN
#endif
