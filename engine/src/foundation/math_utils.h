#pragma once

#include <cstddef>

namespace QN {

template <typename T>
struct Vector2;
struct Rect;

// Every degree/radian conversion uses these same values.
inline constexpr float kDegToRad = static_cast<float>(3.14159265358979323846 / 180.0);
inline constexpr float kRadToDeg = static_cast<float>(180.0 / 3.14159265358979323846);
inline constexpr float kTwoPi = static_cast<float>(2.0 * 3.14159265358979323846);
inline constexpr float kHalfPi = static_cast<float>(3.14159265358979323846 / 2.0);

// The smaller of max and the larger of value and min.
template <typename T>
inline T clamp(T value, T min, T max) {
    T low = value < min ? min : value;
    return max < low ? max : low;
}

// 1 for zero and positive values, -1 otherwise.
inline float sign(float x) { return x >= 0.0f ? 1.0f : -1.0f; }

// Signed angle from a to b in radians, -pi to pi.
float angleBetween(const Vector2<float>& a, const Vector2<float>& b);

// Inclusive on all four edges.
bool isPointInRect(const Rect& rect, const Vector2<float>& point);

// Copies by 32-bit words when both addresses allow it, else byte by byte.
void copyMemory(void* dst, const void* src, size_t size);

}  // namespace QN
