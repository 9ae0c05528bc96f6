#pragma once

// The vector, colour and rectangle value types. Uses the engine's math headers when they are
// present; otherwise the minimal forms below with the same names and layouts.
#if __has_include("vector2.h") && __has_include("color.h") && __has_include("rect.h")
#include "color.h"
#include "rect.h"
#include "vector2.h"
#else
#include <cstdint>

namespace QN {

template <typename T>
class Vector2 {
public:
    Vector2() : x(0), y(0) {}
    Vector2(T ax, T ay) : x(ax), y(ay) {}
    bool operator==(const Vector2& other) const { return x == other.x && y == other.y; }
    T x;
    T y;
};

// One packed word 0xAARRGGBB.
class Color {
public:
    Color() = default;
    Color(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { set(r, g, b, a); }
    void set(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        mValue = (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
    }
    uint8_t getAlpha() const { return uint8_t(mValue >> 24); }
    uint8_t getRed() const { return uint8_t(mValue >> 16); }
    uint8_t getGreen() const { return uint8_t(mValue >> 8); }
    uint8_t getBlue() const { return uint8_t(mValue); }

private:
    uint32_t mValue = 0;
};

class Rect {
public:
    Rect() = default;
    Rect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    void set(float l, float t, float r, float b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

}  // namespace QN
#endif
