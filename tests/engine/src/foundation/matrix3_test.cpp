/*
 * Checks a 3x3 matrix that transforms row vectors. Values are given row by row, the third row
 * holds the translation, and in a product the left matrix acts first.
 */
#include <gtest/gtest.h>

#include "foundation/matrix3.h"

namespace {

// A tolerance of 0 demands equal entries.
void expectMatrixNear(const QN::Matrix3& actual, const QN::Matrix3& expected, float tolerance) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(actual[r][c], expected[r][c], tolerance) << "entry " << r << c;
        }
    }
}

TEST(Matrix3, DefaultIsIdentityAndValuesAreRowMajor) {
    expectMatrixNear(QN::Matrix3(), QN::Matrix3(1, 0, 0, 0, 1, 0, 0, 0, 1), 0.0f);
    QN::Matrix3 m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(m[0][1], 2.0f);
    EXPECT_EQ(m[1][0], 4.0f);
    EXPECT_EQ(m[2][2], 9.0f);
    // Changes only the x part of the translation; the y part is still the 8 from the constructor.
    m[2][0] = 11.0f;
    EXPECT_EQ(m.getTranslation(), QN::Vector2<float>(11.0f, 8.0f));
}

TEST(Matrix3, TransformUsesRowVectors) {
    QN::Matrix3 m(1, 2, 0, 3, 4, 0, 5, 6, 1);
    // (x, y) -> (m00 x + m10 y + m20, m01 x + m11 y + m21)
    EXPECT_EQ(m.transform(QN::Vector2<float>(1.0f, 10.0f)), QN::Vector2<float>(1 + 30 + 5, 2 + 40 + 6));
}

TEST(Matrix3, SetScaleAndTranslationReplaceTheMatrix) {
    // Filled with nines so that an entry a setter leaves alone shows up. Setting the translation
    // also drops the earlier scale.
    QN::Matrix3 m(9, 9, 9, 9, 9, 9, 9, 9, 9);
    m.setScale(2.0f, 3.0f);
    expectMatrixNear(m, QN::Matrix3(2, 0, 0, 0, 3, 0, 0, 0, 1), 0.0f);
    EXPECT_EQ(m.getScale(), QN::Vector2<float>(2.0f, 3.0f));
    m.setTranslation(5.0f, -7.0f);
    expectMatrixNear(m, QN::Matrix3(1, 0, 0, 0, 1, 0, 5, -7, 1), 0.0f);
    EXPECT_EQ(m.getTranslation(), QN::Vector2<float>(5.0f, -7.0f));
}

TEST(Matrix3, ScaleIsTheLengthOfTheFirstTwoRows) {
    // Row one gives sqrt(9 + 16) = 5 and row two gives 2, so the sign of -2 is lost; the third row
    // plays no part.
    QN::Matrix3 m(3, 4, 0, 0, -2, 0, 10, 10, 1);
    EXPECT_EQ(m.getScale(), QN::Vector2<float>(5.0f, 2.0f));
}

TEST(Matrix3, ProductAppliesLeftFirst) {
    QN::Matrix3 scale;
    scale.setScale(2.0f, 3.0f);
    QN::Matrix3 translation;
    translation.setTranslation(10.0f, 20.0f);
    QN::Vector2<float> p(1.0f, 1.0f);
    // Scaling first takes (1, 1) to (2, 3) and then (12, 23); moving first gives (11, 21) and then
    // (22, 63).
    EXPECT_EQ((scale * translation).transform(p), QN::Vector2<float>(12.0f, 23.0f));
    EXPECT_EQ((translation * scale).transform(p), QN::Vector2<float>(22.0f, 63.0f));
    expectMatrixNear(QN::Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9) * QN::Matrix3(9, 8, 7, 6, 5, 4, 3, 2, 1),
                     QN::Matrix3(30, 24, 18, 84, 69, 54, 138, 114, 90), 0.0f);
}

TEST(Matrix3, InverseOfKnownMatrices) {
    // The first matrix has determinant 1, so its inverse is whole-numbered. In the second, the
    // translation becomes -6/2 = -3 and -8/4 = -2.
    struct Case {
        QN::Matrix3 m;
        QN::Matrix3 inverse;
    } cases[] = {
        {QN::Matrix3(1, 2, 3, 0, 1, 4, 5, 6, 0), QN::Matrix3(-24, 18, 5, 20, -15, -4, -5, 4, 1)},
        {QN::Matrix3(2, 0, 0, 0, 4, 0, 6, 8, 1), QN::Matrix3(0.5f, 0, 0, 0, 0.25f, 0, -3, -2, 1)},
    };
    for (const Case& c : cases) {
        QN::Matrix3 out;
        QN::Matrix3::inverse(out, c.m);
        expectMatrixNear(out, c.inverse, 1e-5f);
        expectMatrixNear(c.m * out, QN::Matrix3(), 1e-5f);
    }
}

TEST(Matrix3, InverseInPlace) {
    QN::Matrix3 m(1, 2, 3, 0, 1, 4, 5, 6, 0);
    // Input and output are the same object, so no entry may be overwritten while it is still
    // needed.
    QN::Matrix3::inverse(m, m);
    expectMatrixNear(m, QN::Matrix3(-24, 18, 5, 20, -15, -4, -5, 4, 1), 1e-5f);
}

}  // namespace
