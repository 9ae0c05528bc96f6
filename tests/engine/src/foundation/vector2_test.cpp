/*
 * Tests the two-component vector: construction, arithmetic by component, length and rotation.
 * Results that float holds exactly are compared with ==, while those that involve division or
 * sines get a tolerance.
 */
#include <gtest/gtest.h>

#include "foundation/vector2.h"

namespace {

using Vec = QN::Vector2<float>;

TEST(Vector2, ConstructionForms) {
    EXPECT_EQ(Vec(), Vec(0.0f, 0.0f));
    // A single number fills both components.
    EXPECT_EQ(Vec(2.5f), Vec(2.5f, 2.5f));
    EXPECT_EQ(Vec(QN::Vector2<int>(3, -4)), Vec(3.0f, -4.0f));
    QN::Vector2<int> p;
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    p = QN::Vector2<int>(10, 20);
    p -= QN::Vector2<int>(3, 25);
    EXPECT_EQ(p, QN::Vector2<int>(7, -5));
}

TEST(Vector2, ComponentWiseArithmetic) {
    Vec a(6.0f, -8.0f);
    Vec b(2.0f, 4.0f);
    EXPECT_EQ(-a, Vec(-6.0f, 8.0f));
    EXPECT_EQ(a + b, Vec(8.0f, -4.0f));
    EXPECT_EQ(a - b, Vec(4.0f, -12.0f));
    EXPECT_EQ(a * 0.5f, Vec(3.0f, -4.0f));
    EXPECT_EQ(a * b, Vec(12.0f, -32.0f));
    EXPECT_EQ(a / 2.0f, Vec(3.0f, -4.0f));
    // Vector times or divided by vector works by component, 6 / 2 and -8 / 4; the product that
    // gives one number is dot, 12 - 32 = -20.
    EXPECT_EQ(a / b, Vec(3.0f, -2.0f));
    EXPECT_EQ(a.dot(b), 12.0f - 32.0f);

    // The compound operators run as a chain on one vector, so each expected value builds on the
    // previous result and a wrong step also upsets the later ones.
    Vec c = a;
    c += b;
    EXPECT_EQ(c, Vec(8.0f, -4.0f));
    c -= b;
    EXPECT_EQ(c, a);
    c *= 2.0f;
    EXPECT_EQ(c, Vec(12.0f, -16.0f));
    c *= b;
    EXPECT_EQ(c, Vec(24.0f, -64.0f));
    c /= 4.0f;
    EXPECT_EQ(c, Vec(6.0f, -16.0f));
}

TEST(Vector2, LengthDistanceAndNormalize) {
    EXPECT_EQ(Vec(3.0f, 4.0f).length(), 5.0f);
    // The differences are 3 and 4 in size, giving a length of exactly 5.
    EXPECT_EQ(Vec::distance(Vec(1.0f, 1.0f), Vec(4.0f, -3.0f)), 5.0f);

    Vec v(3.0f, -4.0f);
    v.normalize();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, -0.8f);
    Vec zero;
    // A zero vector has no direction; it stays zero instead of turning into NaN through a division
    // by its length.
    zero.normalize();
    EXPECT_EQ(zero, Vec());
}

TEST(Vector2, RotateTurnsXTowardsY) {
    struct Case {
        Vec point;
        float degrees;
        Vec pivot;
        Vec expected;
    } cases[] = {
        {Vec(1.0f, 0.0f), 90.0f, Vec(), Vec(0.0f, 1.0f)},
        {Vec(1.0f, 0.0f), -90.0f, Vec(), Vec(0.0f, -1.0f)},
        {Vec(2.0f, 1.0f), 180.0f, Vec(1.0f, 1.0f), Vec(0.0f, 1.0f)},
        {Vec(5.0f, 5.0f), 37.0f, Vec(5.0f, 5.0f), Vec(5.0f, 5.0f)},
        {Vec(3.0f, 0.0f), 45.0f, Vec(), Vec(2.1213203f, 2.1213203f)},
    };
    for (const Case& c : cases) {
        Vec v = c.point;
        // Positive degrees turn the x axis towards the y axis. With a pivot, (2, 1) about (1, 1)
        // becomes the offset (1, 0), turns by 180 degrees to (-1, 0) and lands on (0, 1). A point
        // equal to its pivot stays put at any angle.
        v.rotate(c.degrees, c.pivot);
        EXPECT_NEAR(v.x, c.expected.x, 1e-6f) << c.degrees;
        EXPECT_NEAR(v.y, c.expected.y, 1e-6f) << c.degrees;
    }
}

}  // namespace
