/*
 * Checks a colour held as one 32-bit word: how bytes, ints and floats become channels, and how the
 * operators work channel by channel. Conversions and sums wrap at 256 instead of clamping, apart
 * from floats too large for an int, which saturate first. Alpha sits in the top byte although the
 * constructors take it last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "foundation/color.h"

namespace {

// Channels given as (a, r, g, b) so the tables read like the packed word.
QN::Color argb(int a, int r, int g, int b) { return QN::Color(r, g, b, a); }

TEST(Color, PacksBytesAsAARRGGBB) {
    QN::Color c(uint8_t(0x11), uint8_t(0x22), uint8_t(0x33), uint8_t(0x44));
    EXPECT_EQ(c.argb, 0x44112233u);
    EXPECT_EQ(c.getAlpha(), 0x44);
    EXPECT_EQ(c.getRed(), 0x11);
    EXPECT_EQ(c.getGreen(), 0x22);
    EXPECT_EQ(c.getBlue(), 0x33);
    c.set(uint8_t(1), uint8_t(2), uint8_t(3), uint8_t(4));
    EXPECT_EQ(c.argb, 0x04010203u);
    EXPECT_EQ(QN::Color().argb, 0u);
}

// Each value is multiplied by 255 and cut: 0.5 gives 127.5 and so 127.
TEST(Color, FromFloatsTruncatesEachChannel) {
    QN::Color c(1.0f, 0.5f, 0.0f, 1.0f);
    EXPECT_EQ(c.getAlpha(), 255);
    EXPECT_EQ(c.getRed(), 255);
    EXPECT_EQ(c.getGreen(), 127);
    EXPECT_EQ(c.getBlue(), 0);
    c.set(0.2f, 0.4f, 0.6f, 0.8f);
    EXPECT_EQ(c.argb, (204u << 24) | (51u << 16) | (102u << 8) | 153u);
}

// The argument's type picks the conversion: a float is scaled by 255, an int gives its low byte,
// so -1 becomes 255 and 300 becomes 44.
TEST(Color, SingleValueFillsAllChannels) {
    EXPECT_EQ(QN::Color(0.5f).argb, 0x7F7F7F7Fu);
    EXPECT_EQ(QN::Color(0x1FF).argb, 0xFFFFFFFFu);  // low byte of the int
    EXPECT_EQ(QN::Color(3).argb, 0x03030303u);
    EXPECT_EQ(QN::Color(256, 257, -1, 300).argb, (44u << 24) | (0u << 16) | (1u << 8) | 255u);
}

TEST(Color, FloatGettersDivideBy255) {
    QN::Color c = argb(255, 51, 0, 102);
    EXPECT_FLOAT_EQ(c.getAlphaF(), 1.0f);
    EXPECT_FLOAT_EQ(c.getRedF(), 0.2f);
    EXPECT_FLOAT_EQ(c.getGreenF(), 0.0f);
    EXPECT_FLOAT_EQ(c.getBlueF(), 0.4f);
}

TEST(Color, FloatToChannelIsDefinedEverywhere) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        int expected;
    } cases[] = {
        {0.0f, 0},       {1.0f, 255},  {0.5f, 127},     {1.5f, 126},  // 382 wraps to 126
        {2.0f, 254},     {-0.001f, 0}, {-1.0f, 1},      // -255 keeps its low byte
        {std::nanf(""), 0},            {1e10f, 255},    // saturates to 2147483647
        {-1e10f, 0},                   {inf, 255},      {-inf, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QN::Color::floatToChannel(c.value), c.expected) << "value " << c.value;
    }
}

// Wrapping is what lets sum - b give back a: 128 + 128 becomes 0, and 0 - 128 becomes 128 again.
TEST(Color, AddAndSubtractWrapPerChannel) {
    QN::Color a = argb(128, 255, 128, 64);
    QN::Color b = argb(128, 1, 1, 1);
    QN::Color sum = a + b;
    EXPECT_EQ(sum.argb, argb(0, 0, 129, 65).argb);
    EXPECT_EQ((sum - b).argb, a.argb);
    EXPECT_EQ((argb(0, 0, 0, 0) - argb(1, 2, 3, 4)).argb, argb(255, 254, 253, 252).argb);

    QN::Color c = a;
    c += b;
    EXPECT_EQ(c.argb, sum.argb);
    c -= b;
    EXPECT_EQ(c.argb, a.argb);
}

// Products are divided by 255, so white changes nothing; a division by 256 would turn 200 into
// 199. 128 x 128 / 255 is 64.25, cut to 64.
TEST(Color, MultiplyModulates) {
    QN::Color white = argb(255, 255, 255, 255);
    QN::Color c = argb(200, 10, 128, 77);
    EXPECT_EQ((white * c).argb, c.argb);
    EXPECT_EQ((c * white).argb, c.argb);
    QN::Color half = argb(128, 128, 128, 128);
    EXPECT_EQ((half * half).argb, argb(64, 64, 64, 64).argb);
    EXPECT_EQ((c * QN::Color()).argb, 0u);
    half *= half;
    EXPECT_EQ(half.argb, 0x40404040u);
}

// A zero divisor leaves green at 50, while 9 / 10 in blue is cut to 0.
TEST(Color, DivideByZeroChannelKeepsTheChannel) {
    QN::Color sum = argb(200, 100, 50, 9);
    QN::Color count = argb(2, 3, 0, 10);
    EXPECT_EQ((sum / count).argb, argb(100, 33, 50, 0).argb);
    EXPECT_EQ((sum / QN::Color()).argb, sum.argb);
    sum /= argb(1, 1, 1, 1);
    EXPECT_EQ(sum.argb, argb(200, 100, 50, 9).argb);
}

}  // namespace
