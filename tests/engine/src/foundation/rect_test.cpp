/*
 * Tests the axis-aligned rectangle: construction, size, point and overlap checks, and arithmetic
 * on its four sides. Edges belong to the rectangle, both for points and for two rectangles that
 * merely touch. Most checks go through a helper that compares the sides one by one.
 */
#include <gtest/gtest.h>

#include "foundation/math_utils.h"
#include "foundation/rect.h"

namespace {

using Vec = QN::Vector2<float>;

// Compares exactly, without a tolerance; this works because the callers use small whole numbers,
// which float holds without rounding.
void expectRect(const QN::Rect& r, float left, float top, float right, float bottom) {
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
}

TEST(Rect, ConstructionAndSize) {
    expectRect(QN::Rect(), 0, 0, 0, 0);
    expectRect(QN::Rect(Vec(1, 2), Vec(5, 9)), 1, 2, 5, 9);
    QN::Rect r;
    r.set(10, 20, 4, 30);
    expectRect(r, 10, 20, 4, 30);
    // Width is right minus left, 4 - 10 = -6: set keeps the sides as given, even when they are
    // swapped.
    EXPECT_EQ(r.getWidth(), -6.0f);  // not normalised
    EXPECT_EQ(r.getHeight(), 10.0f);
}

TEST(Rect, ContainsIncludesAllEdges) {
    QN::Rect r(0, 0, 10, 10);
    struct Case {
        Vec point;
        bool inside;
    } cases[] = {
        {Vec(10, 10), true},     {Vec(0, 0), true},       {Vec(0, 10), true},    {Vec(5, 5), true},
        {Vec(10.001f, 5), false}, {Vec(-0.001f, 5), false}, {Vec(5, 10.001f), false}, {Vec(5, -0.001f), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.contains(c.point), c.inside) << c.point.x << "," << c.point.y;
        // The free function must agree with the member on every point, borders included.
        EXPECT_EQ(QN::isPointInRect(r, c.point), c.inside) << c.point.x << "," << c.point.y;
    }
    // Integer points are accepted too and follow the same edge rule.
    EXPECT_TRUE(r.contains(QN::Vector2<int>(10, 0)));
    EXPECT_FALSE(r.contains(QN::Vector2<int>(11, 0)));
}

TEST(Rect, TouchingEdgesIntersect) {
    QN::Rect r(0, 0, 10, 10);
    struct Case {
        QN::Rect other;
        bool intersects;
    } cases[] = {
        {QN::Rect(10, 10, 20, 20), true},  {QN::Rect(-5, -5, 0, 0), true},    {QN::Rect(2, 2, 3, 3), true},
        {QN::Rect(-5, -5, 20, 20), true},  {QN::Rect(10.5f, 0, 20, 10), false}, {QN::Rect(-9, 0, -0.5f, 10), false},
        {QN::Rect(0, 10.5f, 10, 20), false}, {QN::Rect(0, -9, 10, -0.5f), false},
    };
    // Sharing the single corner (10, 10) is enough to intersect, and so is lying wholly inside or
    // around. Each refused case leaves a gap of 0.5 on one side while overlapping on the other
    // axis, so every side is tested alone.
    for (const Case& c : cases) {
        EXPECT_EQ(r.intersects(c.other), c.intersects)
            << c.other.left << "," << c.other.top << "," << c.other.right << "," << c.other.bottom;
    }
}

TEST(Rect, OffsetScaleAndMemberWiseArithmetic) {
    QN::Rect r(1, 2, 3, 4);
    r.offset(Vec(10, 20));
    // The x offset goes to left and right and the y offset to top and bottom, so the size is kept.
    expectRect(r, 11, 22, 13, 24);
    // Scaling multiplies all four sides, so the rectangle also moves away from the origin: its
    // left goes from 1 to 2.
    expectRect(QN::Rect(1, 2, 3, 4) * 2.0f, 2, 4, 6, 8);
    expectRect(QN::Rect(1, 2, 3, 4) + QN::Rect(10, 20, 30, 40), 11, 22, 33, 44);
    expectRect(QN::Rect(10, 20, 30, 40) - QN::Rect(1, 2, 3, 4), 9, 18, 27, 36);
}

}  // namespace
