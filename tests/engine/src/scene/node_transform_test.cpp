/*
 * Checks the scene's matrix and angle helpers against worked points and by round trip. A transform
 * is composed from position, angle, scale, pivot and shear, and decomposing it with the same pivot
 * must give parts that compose to the same matrix. Units differ between the helpers:
 * composeTransform takes degrees, while rotationMatrix, matrixAngle and unwrapAngle work in
 * radians. A failed inversion or decomposition is told by the return value and leaves the outputs
 * as they were.
 */
#include "scene/node_transform.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/math_utils.h"

namespace {

using QN::Matrix3;
using V2 = QN::Vector2<float>;

constexpr float kPi = 3.14159265358979323846f;
constexpr float kEps = 1e-4f;

void expectMatrixNear(const Matrix3& actual, const Matrix3& expected, const char* what) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(actual[r][c], expected[r][c], kEps) << what << " [" << r << "][" << c << "]";
    }
}

TEST(NodeTransform, ComposeAppliesPivotScaleShearRotationThenPosition) {
    struct Case {
        const char* what;
        V2 position;
        float degrees;
        V2 scale;
        V2 pivot;
        Matrix3 shear;
        V2 in;
        V2 out;
    };
    // The steps are: subtract the pivot, scale, shear, turn, then add pivot and position. In the
    // first case (0, 0) goes to (-5, -5) and back, which leaves just the position. Turning before
    // scaling would carry (6, 5) to (8, 12) instead of (8, 11).
    const Case cases[] = {
        {"plain translation despite the pivot", V2(10, 20), 0, V2(1, 1), V2(5, 5), Matrix3(), V2(0, 0), V2(10, 20)},
        {"quarter turn takes +x to +y", V2(0, 0), 90, V2(1, 1), V2(0, 0), Matrix3(), V2(1, 0), V2(0, 1)},
        {"the pivot lands on position + pivot", V2(3, 4), 90, V2(2, 3), V2(5, 5), Matrix3(), V2(5, 5), V2(8, 9)},
        // (6, 5) is 1 right of the pivot: scaled to 2, turned to (0, 2), carried to (8, 11).
        {"scaled before turned", V2(3, 4), 90, V2(2, 3), V2(5, 5), Matrix3(), V2(6, 5), V2(8, 11)},
        // x' = x + 0.5 y before the turn: (0, 2) -> (1, 2).
        {"shear between scale and rotation", V2(0, 0), 0, V2(1, 1), V2(0, 0), Matrix3(1, 0, 0, 0.5f, 1, 0, 0, 0, 1),
         V2(0, 2), V2(1, 2)},
    };
    for (const Case& c : cases) {
        const V2 p = SG::composeTransform(c.position, c.degrees, c.scale, c.pivot, c.shear).transform(c.in);
        EXPECT_NEAR(p.x, c.out.x, kEps) << c.what;
        EXPECT_NEAR(p.y, c.out.y, kEps) << c.what;
    }
    expectMatrixNear(SG::composeTransform(V2(10, 20), 0, V2(1, 1), V2(5, 5), Matrix3()),
                     Matrix3(1, 0, 0, 0, 1, 0, 10, 20, 1), "translation matrix");
}

// matrixAngle answers from 0 up to a whole turn, so -0.5 comes back as about 5.78. Angles of 2 and
// -2 have a negative cosine, so the sine alone would not be enough to find them.
TEST(NodeTransform, MatrixAngleAndUnwrap) {
    EXPECT_NEAR(SG::matrixAngle(SG::rotationMatrix(-0.5f)), 2 * kPi - 0.5f, kEps);
    EXPECT_NEAR(SG::matrixAngle(SG::rotationMatrix(0.5f)), 0.5f, kEps);
    EXPECT_NEAR(SG::matrixAngle(SG::rotationMatrix(2.0f)), 2.0f, kEps);
    EXPECT_NEAR(SG::matrixAngle(SG::rotationMatrix(-2.0f)), 2 * kPi - 2.0f, kEps);

    struct Case {
        float reference, angle, expected;
    };
    // The result lies in the same whole turn as the reference, counted from zero and with its
    // sign, and need not be the nearest equal angle. For the reference -0.1 that turn runs from -2
    // pi to 0, so 0.3 becomes about -5.98 although 0.3 itself is closer.
    const Case cases[] = {
        {4 * kPi + 0.1f, 0.3f, 4 * kPi + 0.3f},
        {-0.1f, 0.3f, 0.3f - 2 * kPi},
        {0.2f, -0.3f, 2 * kPi - 0.3f},
        {-2 * kPi - 0.1f, -0.3f, -2 * kPi - 0.3f},
        {0.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(SG::unwrapAngle(c.reference, c.angle), c.expected, kEps) << c.reference << ", " << c.angle;
    }
}

TEST(NodeTransform, DecomposeRoundTripsAndMovesMirroringIntoTheScale) {
    struct Case {
        V2 position;
        float degrees;
        V2 scale;
        V2 pivot;
        float hint;
    };
    const Case cases[] = {
        {V2(3, 4), 30, V2(2, -1), V2(0, 0), 30},
        {V2(-7, 2), 120, V2(0.5f, 3), V2(4, -2), 120},
        {V2(1, 1), 390, V2(1, 1), V2(0, 0), 390},  // a whole turn kept by the hint
        {V2(0, 5), -45, V2(-2, 1.5f), V2(1, 1), -45},
    };
    for (const Case& c : cases) {
        const Matrix3 m = SG::composeTransform(c.position, c.degrees, c.scale, c.pivot, Matrix3());
        V2 position(99, 99), scale(99, 99);
        // Goes in as a hint in degrees and comes out in radians, which is why the recomposition
        // converts it. The hint picks the whole turn, since the matrix of 390 degrees equals that
        // of 30.
        float rotation = c.hint;
        Matrix3 shear(9, 9, 9, 9, 9, 9, 9, 9, 9);
        ASSERT_TRUE(SG::decomposeTransform(m, position, rotation, scale, c.pivot, shear));
        const Matrix3 again = SG::composeTransform(position, rotation * QN::kRadToDeg, scale, c.pivot, shear);
        expectMatrixNear(again, m, "recomposed");
        // Other cases may split differently and still be right: -45 degrees with scale (-2, 1.5)
        // gives the same matrix as 135 degrees with (2, -1.5).
        if (c.degrees == 30) {
            EXPECT_NEAR(position.x, 3, kEps);
            EXPECT_NEAR(position.y, 4, kEps);
            EXPECT_NEAR(rotation, 30 * kPi / 180, kEps);
            EXPECT_NEAR(scale.x, 2, kEps);
            EXPECT_NEAR(scale.y, -1, kEps);
            expectMatrixNear(shear, Matrix3(), "shear");
        }
        if (c.degrees == 390) {
            EXPECT_NEAR(rotation, 390 * kPi / 180, kEps);
        }
    }
}

TEST(NodeTransform, SingularMatricesLeaveTheOutputsAlone) {
    // A zero x scale makes the determinant zero, so the matrix can be neither decomposed nor
    // inverted.
    const Matrix3 flat = SG::composeTransform(V2(1, 2), 10, V2(0, 1), V2(0, 0), Matrix3());
    V2 position(5, 6), scale(7, 8);
    float rotation = 10;
    Matrix3 shear;
    EXPECT_FALSE(SG::decomposeTransform(flat, position, rotation, scale, V2(0, 0), shear));
    EXPECT_EQ(position, V2(5, 6));
    EXPECT_EQ(scale, V2(7, 8));
    EXPECT_EQ(rotation, 10);
    Matrix3 inverse(2, 0, 0, 0, 2, 0, 0, 0, 1);
    EXPECT_FALSE(SG::invertMatrix(inverse, flat));
    EXPECT_EQ(inverse[0][0], 2);
    ASSERT_TRUE(SG::invertMatrix(inverse, SG::translationMatrix(V2(3, 4))));
    EXPECT_EQ(inverse.getTranslation(), V2(-3, -4));
}

TEST(NodeTransform, Solve2x2KeepsDeterminantsAwayFromZero) {
    V2 r = SG::solve2x2(V2(1, 0), V2(0, 1), V2(3, 4));
    EXPECT_NEAR(r.x, 3, kEps);
    EXPECT_NEAR(r.y, 4, kEps);
    r = SG::solve2x2(V2(2, 1), V2(1, 3), V2(4, 7));  // 2s + t = 4, s + 3t = 7
    EXPECT_NEAR(r.x, 1, kEps);
    EXPECT_NEAR(r.y, 2, kEps);
    // The two vectors are equal, so the determinant is 1 * 2 - 2 * 1 = 0 and no exact answer
    // exists; a finite one is enough.
    r = SG::solve2x2(V2(1, 2), V2(1, 2), V2(3, 4));
    EXPECT_TRUE(std::isfinite(r.x));
    EXPECT_TRUE(std::isfinite(r.y));
}

// Zero counts as positive, so the sign can serve as a factor. The remainder takes the sign of the
// dividend: -7.5 + 3 * 2 = -1.5, where rounding down would give 0.5.
TEST(NodeTransform, SignAndRemainder) {
    EXPECT_EQ(QN::sign(0.0f), 1.0f);
    EXPECT_EQ(QN::sign(-0.0001f), -1.0f);
    EXPECT_FLOAT_EQ(SG::floatRemainder(7.5f, 2.0f), 1.5f);
    EXPECT_FLOAT_EQ(SG::floatRemainder(-7.5f, 2.0f), -1.5f);
}

}  // namespace
