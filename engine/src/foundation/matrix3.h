#pragma once

#include "foundation/vector2.h"

namespace QN {

// Row-major 3x3 for 2D transforms. Points are row vectors, so the translation is the
// third row and A * B applies A first, then B.
struct Matrix3 {
    float m[3][3];

    Matrix3() : m{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}} {}
    Matrix3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22)
        : m{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}} {}

    float* operator[](int row) { return m[row]; }
    const float* operator[](int row) const { return m[row]; }

    Matrix3 operator*(const Matrix3& right) const;

    // The adjugate over the determinant. A singular matrix is not checked for and
    // yields infinite or undefined entries. out may be m.
    static void inverse(Matrix3& out, const Matrix3& m);

    Vector2<float> transform(const Vector2<float>& p) const {
        return Vector2<float>(m[0][0] * p.x + m[1][0] * p.y + m[2][0], m[0][1] * p.x + m[1][1] * p.y + m[2][1]);
    }

    Vector2<float> getTranslation() const { return Vector2<float>(m[2][0], m[2][1]); }
    // The lengths of the first two rows.
    Vector2<float> getScale() const;

    // Each replaces the whole matrix.
    void setScale(float sx, float sy);
    void setTranslation(float tx, float ty);
};

}  // namespace QN
