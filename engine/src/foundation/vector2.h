/*
 * Provides a pair of values with componentwise arithmetic, length and rotation for whatever number
 * type it is built on. Results are cast back to that type, so with integers the fractions are
 * dropped. Operators with an assignment, normalize and rotate change the object; the others return
 * a new value.
 */
#pragma once

#include <cmath>

#include "foundation/math_utils.h"

namespace QN {

// A 2D value: float for workspace positions, sizes and scales; int for pixel positions.
template <typename T>
struct Vector2 {
    T x;
    T y;

    Vector2() : x(0), y(0) {}
    Vector2(T xValue, T yValue) : x(xValue), y(yValue) {}
    explicit Vector2(T s) : x(s), y(s) {}
    // Explicit because it can lose information: 2.9 becomes 2 and -2.9 becomes -2 when going from
    // float to int.
    template <typename U>
    explicit Vector2(const Vector2<U>& other) : x(static_cast<T>(other.x)), y(static_cast<T>(other.y)) {}

    Vector2 operator-() const { return Vector2(-x, -y); }

    Vector2 operator+(const Vector2& o) const { return Vector2(x + o.x, y + o.y); }
    Vector2 operator-(const Vector2& o) const { return Vector2(x - o.x, y - o.y); }
    Vector2& operator+=(const Vector2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(const Vector2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }

    Vector2 operator*(T s) const { return Vector2(x * s, y * s); }
    Vector2 operator*(const Vector2& o) const { return Vector2(x * o.x, y * o.y); }
    Vector2& operator*=(T s) {
        x *= s;
        y *= s;
        return *this;
    }
    Vector2& operator*=(const Vector2& o) {
        x *= o.x;
        y *= o.y;
        return *this;
    }

    // Integer vectors need a non-zero divisor; float ones give infinity or NaN instead.
    Vector2 operator/(T s) const { return Vector2(x / s, y / s); }
    Vector2 operator/(const Vector2& o) const { return Vector2(x / o.x, y / o.y); }
    Vector2& operator/=(T s) {
        x /= s;
        y /= s;
        return *this;
    }

    // Exact comparison without a tolerance, so float results that differ by rounding are unequal.
    bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }

    // For integers the root is truncated: (1, 1) has length 1.
    T length() const { return static_cast<T>(std::sqrt(x * x + y * y)); }

    static T distance(const Vector2& a, const Vector2& b) { return (b - a).length(); }

    // A zero vector stays as it is.
    void normalize() {
        T len = length();
        if (len > 0) {
            x /= len;
            y /= len;
        }
    }

    T dot(const Vector2& o) const { return x * o.x + y * o.y; }

    // Rotates in place about the pivot; positive degrees turn +x towards +y.
    void rotate(float degrees, const Vector2& pivot) {
        float r = degrees * kDegToRad;
        float c = static_cast<float>(std::cos(static_cast<double>(r)));
        float s = static_cast<float>(std::sin(static_cast<double>(r)));
        // Both offsets are taken before x is overwritten, since the new y also depends on the old
        // x. Turning (1, 0) by 90 degrees about the origin gives (0, 1), up to rounding.
        float dx = x - pivot.x;
        float dy = y - pivot.y;
        x = static_cast<T>(pivot.x + (c * dx - s * dy));
        y = static_cast<T>(pivot.y + (dy * c + dx * s));
    }
};

}  // namespace QN
