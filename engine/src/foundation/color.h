#pragma once

#include <cstdint>

namespace QN {

// One packed word 0xAARRGGBB, the layout of vertex colours.
struct Color {
    uint32_t argb;

    Color() : argb(0) {}
    Color(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { set(r, g, b, a); }
    // Same as the byte form; takes the low byte of each value.
    Color(int r, int g, int b, int a) { set(r, g, b, a); }
    Color(float r, float g, float b, float a) { set(r, g, b, a); }
    // All four channels from one value.
    explicit Color(float v) { set(v, v, v, v); }
    explicit Color(int v) { set(v, v, v, v); }

    void set(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        argb = (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
               static_cast<uint32_t>(b);
    }
    void set(int r, int g, int b, int a) {
        set(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), static_cast<uint8_t>(a));
    }
    // Each channel is the low byte of trunc(value * 255); values are not clamped.
    void set(float r, float g, float b, float a) {
        set(floatToChannel(r), floatToChannel(g), floatToChannel(b), floatToChannel(a));
    }

    uint8_t getAlpha() const { return static_cast<uint8_t>(argb >> 24); }
    uint8_t getRed() const { return static_cast<uint8_t>(argb >> 16); }
    uint8_t getGreen() const { return static_cast<uint8_t>(argb >> 8); }
    uint8_t getBlue() const { return static_cast<uint8_t>(argb); }

    float getAlphaF() const { return getAlpha() / 255.0f; }
    float getRedF() const { return getRed() / 255.0f; }
    float getGreenF() const { return getGreen() / 255.0f; }
    float getBlueF() const { return getBlue() / 255.0f; }

    // Channels wrap by themselves.
    Color operator+(const Color& o) const;
    Color& operator+=(const Color& o) { return *this = *this + o; }
    Color operator-(const Color& o) const;
    Color& operator-=(const Color& o) { return *this = *this - o; }
    // Modulation: a * b / 255 per channel, truncated; white is neutral.
    Color operator*(const Color& o) const;
    Color& operator*=(const Color& o) { return *this = *this * o; }
    // Integer a / b per channel; a channel divided by zero keeps its value.
    Color operator/(const Color& o) const;
    Color& operator/=(const Color& o) { return *this = *this / o; }

    // trunc(value * 255) toward zero, low byte kept. NaN gives 0; values beyond the
    // 32-bit range saturate first.
    static uint8_t floatToChannel(float value);
};

}  // namespace QN
