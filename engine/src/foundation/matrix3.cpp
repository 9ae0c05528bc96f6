/*
 * Multiplies, inverts and builds 2D transforms for row vectors. The product returns a fresh
 * matrix, while the setters overwrite the one they are called on, so combined transforms are built
 * separately and then multiplied.
 */
#include "foundation/matrix3.h"

#include <cmath>

namespace QN {

Matrix3 Matrix3::operator*(const Matrix3& right) const {
    Matrix3 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r.m[i][j] = m[i][0] * right.m[0][j] + m[i][1] * right.m[1][j] + m[i][2] * right.m[2][j];
        }
    }
    return r;
}

void Matrix3::inverse(Matrix3& out, const Matrix3& src) {
    const Matrix3 a = src;  // out may alias src
    float det = a.m[0][0] * (a.m[1][1] * a.m[2][2] - a.m[1][2] * a.m[2][1]) -
                a.m[0][1] * (a.m[1][0] * a.m[2][2] - a.m[1][2] * a.m[2][0]) +
                a.m[0][2] * (a.m[1][0] * a.m[2][1] - a.m[1][1] * a.m[2][0]);
    float invDet = 1.0f / det;
    // Each entry is a cofactor from the transposed position, its sign folded into the order of the
    // products. For a scale of (2, 4) the determinant is 8, so this entry is 4 / 8 = 0.5.
    out.m[0][0] = (a.m[1][1] * a.m[2][2] - a.m[1][2] * a.m[2][1]) * invDet;
    out.m[0][1] = (a.m[0][2] * a.m[2][1] - a.m[0][1] * a.m[2][2]) * invDet;
    out.m[0][2] = (a.m[0][1] * a.m[1][2] - a.m[0][2] * a.m[1][1]) * invDet;
    out.m[1][0] = (a.m[1][2] * a.m[2][0] - a.m[1][0] * a.m[2][2]) * invDet;
    out.m[1][1] = (a.m[0][0] * a.m[2][2] - a.m[0][2] * a.m[2][0]) * invDet;
    out.m[1][2] = (a.m[0][2] * a.m[1][0] - a.m[0][0] * a.m[1][2]) * invDet;
    out.m[2][0] = (a.m[1][0] * a.m[2][1] - a.m[1][1] * a.m[2][0]) * invDet;
    out.m[2][1] = (a.m[0][1] * a.m[2][0] - a.m[0][0] * a.m[2][1]) * invDet;
    out.m[2][2] = (a.m[0][0] * a.m[1][1] - a.m[0][1] * a.m[1][0]) * invDet;
}

Vector2<float> Matrix3::getScale() const {
    // Lengths carry no sign, so mirroring is lost: after setScale(-2, 3) this returns (2, 3).
    return Vector2<float>(std::sqrt(m[0][0] * m[0][0] + m[0][1] * m[0][1]),
                          std::sqrt(m[1][0] * m[1][0] + m[1][1] * m[1][1]));
}

void Matrix3::setScale(float sx, float sy) { *this = Matrix3(sx, 0.0f, 0.0f, 0.0f, sy, 0.0f, 0.0f, 0.0f, 1.0f); }

// A scale of 2 multiplied by a translation of (5, 0) takes x = 1 to 2 and then to 7.
void Matrix3::setTranslation(float tx, float ty) {
    *this = Matrix3(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, tx, ty, 1.0f);
}

}  // namespace QN
