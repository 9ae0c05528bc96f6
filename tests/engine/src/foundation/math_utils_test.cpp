/*
 * Checks small numeric helpers against values worked out by hand, and a memory copy at several
 * alignments.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "foundation/math_utils.h"
#include "foundation/vector2.h"

namespace {

TEST(MathUtils, ClampAndSign) {
    EXPECT_EQ(QN::clamp(5.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(QN::clamp(-5.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(QN::clamp(0.25f, 0.0f, 1.0f), 0.25f);
    EXPECT_EQ(QN::clamp(7, 10, 3), 3);  // max wins when min > max
    // Zero counts as positive, and so does -0.0f, which compares equal to 0.0f.
    EXPECT_EQ(QN::sign(0.0f), 1.0f);
    EXPECT_EQ(QN::sign(-0.0f), 1.0f);
    EXPECT_EQ(QN::sign(3.5f), 1.0f);
    EXPECT_EQ(QN::sign(-0.001f), -1.0f);
}

TEST(MathUtils, AngleBetweenSign) {
    using Vec = QN::Vector2<float>;
    const float pi = 3.14159265f;
    // With y pointing up, a counterclockwise turn from a to b is negative: (1, 0) to (0, 1) gives
    // -pi/2. Lengths do not matter, and opposite vectors here give +pi.
    struct Case {
        Vec a;
        Vec b;
        float radians;
    } cases[] = {
        {Vec(1, 0), Vec(0, 1), -pi / 2},
        {Vec(0, 1), Vec(1, 0), pi / 2},
        {Vec(0, 1), Vec(0, -1), pi},
        {Vec(1, 1), Vec(-1, 1), -pi / 2},
        {Vec(2, 2), Vec(5, 5), 0.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(QN::angleBetween(c.a, c.b), c.radians, 1e-6f);
}

TEST(MathUtils, ConstantsAgree) {
    EXPECT_EQ(QN::kDegToRad, static_cast<float>(3.14159265358979323846 / 180.0));
    EXPECT_NEAR(90.0f * QN::kDegToRad, QN::kHalfPi, 1e-6f);
    EXPECT_NEAR(360.0f * QN::kDegToRad, QN::kTwoPi, 1e-6f);
    EXPECT_NEAR(QN::kHalfPi * QN::kRadToDeg, 90.0f, 1e-5f);
}

TEST(MathUtils, CopyMemoryAlignedAndUnaligned) {
    alignas(4) uint8_t src[32];
    for (int i = 0; i < 32; ++i) src[i] = static_cast<uint8_t>(i + 1);
    // The offsets misalign the target, the source, both or neither relative to four bytes; sizes
    // such as 7 and 11 leave a tail after the last full word.
    struct Case {
        size_t dstOffset;
        size_t srcOffset;
        size_t size;
    } cases[] = {{0, 0, 0}, {0, 0, 7}, {0, 0, 16}, {4, 8, 11}, {1, 0, 9}, {0, 3, 13}, {2, 2, 5}};
    for (const Case& c : cases) {
        alignas(4) uint8_t dst[32];
        // The source holds 1 to 32, so any byte written outside the target range differs from
        // 0xEE.
        std::memset(dst, 0xEE, sizeof(dst));
        QN::copyMemory(dst + c.dstOffset, src + c.srcOffset, c.size);
        EXPECT_EQ(std::memcmp(dst + c.dstOffset, src + c.srcOffset, c.size), 0) << c.size;
        for (size_t i = 0; i < sizeof(dst); ++i) {
            if (i < c.dstOffset || i >= c.dstOffset + c.size) {
                EXPECT_EQ(dst[i], 0xEE) << "byte " << i;
            }
        }
    }
}

}  // namespace
