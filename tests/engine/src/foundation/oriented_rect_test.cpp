/*
 * Tests a rectangle stored as a corner o and two neighbouring corners a and b, along with its
 * current angle. The fixture sets up an axis-aligned 4 by 2 rectangle, which is then probed with
 * points and turned about a pivot. Setting an angle turns the corners by the difference from the
 * stored one, so the results depend on the calls made before.
 */
#include <gtest/gtest.h>

#include "foundation/oriented_rect.h"

namespace {

using Vec = QN::Vector2<float>;

class OrientedRectTest : public ::testing::Test {
protected:
    // 4 wide along a, 2 high along b.
    void SetUp() override {
        rect.o = Vec(0, 0);
        rect.b = Vec(0, 2);
        rect.a = Vec(4, 0);
    }
    QN::OrientedRect rect;
};

TEST(OrientedRect, DefaultIsAllZero) {
    QN::OrientedRect r;
    EXPECT_EQ(r.o, Vec());
    EXPECT_EQ(r.a, Vec());
    EXPECT_EQ(r.b, Vec());
    EXPECT_EQ(r.angle, 0.0f);
    EXPECT_FALSE(r.contains(Vec()));  // degenerate edges hold nothing
}

TEST_F(OrientedRectTest, ContainsIncludesEdges) {
    struct Case {
        Vec point;
        bool inside;
    } cases[] = {
        {Vec(2, 1), true},     {Vec(0, 0), true},     {Vec(4, 2), true},      {Vec(4, 0), true},
        {Vec(4.01f, 1), false}, {Vec(-0.01f, 1), false}, {Vec(2, 2.01f), false}, {Vec(2, -0.01f), false},
    };
    // Points on the border count as inside; 0.01 beyond any side is already outside.
    for (const Case& c : cases) EXPECT_EQ(rect.contains(c.point), c.inside) << c.point.x << "," << c.point.y;
}

TEST_F(OrientedRectTest, SetAngleTurnsByTheDifference) {
    rect.setAngle(90.0f, Vec(0, 0));
    EXPECT_EQ(rect.angle, 90.0f);
    EXPECT_NEAR(rect.a.x, 0.0f, 1e-6f);
    EXPECT_NEAR(rect.a.y, 4.0f, 1e-6f);
    // A quarter turn takes (4, 0) to (0, 4) and (0, 2) to (-2, 0). The rectangle now spans x from
    // -2 to 0 and y from 0 to 4, so (-1, 3) is in and (2, 1) is out.
    EXPECT_NEAR(rect.b.x, -2.0f, 1e-6f);
    EXPECT_NEAR(rect.b.y, 0.0f, 1e-6f);
    EXPECT_TRUE(rect.contains(Vec(-1, 3)));
    EXPECT_FALSE(rect.contains(Vec(2, 1)));

    // Same angle again: no further turn.
    rect.setAngle(90.0f, Vec(0, 0));
    EXPECT_NEAR(rect.a.y, 4.0f, 1e-6f);

    // Back to 0 restores the corners.
    rect.setAngle(0.0f, Vec(0, 0));
    EXPECT_NEAR(rect.a.x, 4.0f, 1e-5f);
    EXPECT_NEAR(rect.a.y, 0.0f, 1e-5f);
    EXPECT_NEAR(rect.b.x, 0.0f, 1e-5f);
    EXPECT_NEAR(rect.b.y, 2.0f, 1e-5f);
}

TEST_F(OrientedRectTest, SetAngleAboutTheCentre) {
    rect.setAngle(180.0f, Vec(2, 1));
    // Half a turn about the centre (2, 1) sends the corner (0, 0) to (4, 2). The area covered
    // stays the same, with the edges now running the other way from o.
    EXPECT_NEAR(rect.o.x, 4.0f, 1e-5f);
    EXPECT_NEAR(rect.o.y, 2.0f, 1e-5f);
    EXPECT_TRUE(rect.contains(Vec(1, 1.5f)));
    EXPECT_FALSE(rect.contains(Vec(-0.5f, 1)));
}

}  // namespace
