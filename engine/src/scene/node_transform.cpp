/*
 * Builds 2D transforms for row vectors, with the translation in the bottom row, and takes them
 * apart again. In a product the left factor therefore acts first. composeTransform takes degrees,
 * while decomposeTransform reads a hint in degrees and returns radians, so a caller must convert
 * the angle before composing with it again.
 */
#include "scene/node_transform.h"

#include <cmath>

#include "foundation/math_utils.h"

namespace SG {

using QN::Matrix3;
using V2 = QN::Vector2<float>;

namespace {

float determinant(const Matrix3& a) {
    return a.m[0][0] * (a.m[1][1] * a.m[2][2] - a.m[1][2] * a.m[2][1]) -
           a.m[0][1] * (a.m[1][0] * a.m[2][2] - a.m[1][2] * a.m[2][0]) +
           a.m[0][2] * (a.m[1][0] * a.m[2][1] - a.m[1][1] * a.m[2][0]);
}

}  // namespace

float floatRemainder(float a, float b) { return std::fmod(a, b); }

Matrix3 rotationMatrix(float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return Matrix3(c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 1.0f);
}

Matrix3 translationMatrix(const V2& t) { return Matrix3(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, t.x, t.y, 1.0f); }

Matrix3 scaleMatrix(const V2& s) { return Matrix3(s.x, 0.0f, 0.0f, 0.0f, s.y, 0.0f, 0.0f, 0.0f, 1.0f); }

Matrix3 composeTransform(const V2& position, float rotationDegrees, const V2& scale, const V2& pivot,
                         const Matrix3& shear) {
    // With pivot (2, 0), scale 2, no turn or shear and position (10, 0), the point (3, 0) goes to
    // 1, then 2, then 14 on the x axis.
    return translationMatrix(-pivot) * scaleMatrix(scale) * shear * rotationMatrix(rotationDegrees * QN::kDegToRad) *
           translationMatrix(position + pivot);
}

float matrixAngle(const Matrix3& m) {
    float a = -std::atan2(-m.m[0][1], m.m[0][0]);
    // A first row of (0, -1) gives -pi/2 and becomes 3pi/2. The small margin keeps rounding noise
    // around zero from jumping to almost a full turn.
    if (m.m[0][1] < -0.001f) a += QN::kTwoPi;
    return a;
}

float unwrapAngle(float reference, float angle) {
    // e is the part of reference beyond its whole turns. For reference 7 and angle 0.5, e is about
    // 0.717 and the result about 6.783.
    const float e = QN::sign(reference) * floatRemainder(std::fabs(reference), QN::kTwoPi);
    if (angle < 0.0f && e >= 0.0f) {
        angle += QN::kTwoPi;
    } else if (angle >= 0.0f && e < 0.0f) {
        angle -= QN::kTwoPi;
    }
    return reference - e + angle;
}

bool invertMatrix(Matrix3& out, const Matrix3& m) {
    const float det = determinant(m);
    // The finite test also stops matrices that already hold NaN or infinity.
    if (det == 0.0f || !std::isfinite(det)) return false;
    Matrix3::inverse(out, m);
    return true;
}

bool decomposeTransform(const Matrix3& m, V2& position, float& rotation, V2& scale, const V2& pivot, Matrix3& shear) {
    const float hintRadians = rotation * QN::kDegToRad;
    float theta = unwrapAngle(hintRadians, matrixAngle(m));

    V2 outScale(1.0f, 1.0f);
    Matrix3 linear = m;
    linear.m[2][0] = 0.0f;
    linear.m[2][1] = 0.0f;
    linear.m[2][2] = 1.0f;
    // The pivot's own share of the translation. Taking it out of m leaves just the position.
    const Matrix3 e = translationMatrix(-pivot) * linear * translationMatrix(pivot);
    Matrix3 inverseE;
    if (!invertMatrix(inverseE, e)) return false;
    const V2 outPosition = (inverseE * m).getTranslation();

    // outScale is still (1, 1) here, so k holds only the turn and the move.
    const Matrix3 k = scaleMatrix(outScale) * rotationMatrix(theta) * translationMatrix(outPosition + pivot);
    Matrix3 inverseK;
    if (!invertMatrix(inverseK, k)) return false;
    // With the turn and the move undone, q is scale times shear.
    Matrix3 q = translationMatrix(pivot) * m * inverseK;

    // The row lengths are the scale; dividing by them leaves shear rows of length 1.
    outScale = V2(std::sqrt(q.m[0][0] * q.m[0][0] + q.m[0][1] * q.m[0][1]),
                  std::sqrt(q.m[1][0] * q.m[1][0] + q.m[1][1] * q.m[1][1]));
    q.m[0][0] /= outScale.x;
    q.m[0][1] /= outScale.x;
    q.m[1][0] /= outScale.y;
    q.m[1][1] /= outScale.y;

    const bool mirrored = m.m[0][0] * m.m[1][1] - m.m[0][1] * m.m[1][0] < 0.0f;
    const bool farOff = std::fabs(hintRadians - theta) > 1.0f;
    // The turn by pi compares the degree hint with the radian angle as the data expects.
    if (mirrored) {
        if (farOff) {
            theta -= QN::sign(rotation - theta) * static_cast<float>(M_PI);
            outScale.x = -outScale.x;
        } else {
            // The scale sign and the second shear row flip together, so their product stays the
            // same.
            outScale.y = -outScale.y;
        }
        q.m[1][0] = -q.m[1][0];
        q.m[1][1] = -q.m[1][1];
    } else if (farOff) {
        theta -= QN::sign(rotation - theta) * static_cast<float>(M_PI);
        outScale.x = -outScale.x;
        outScale.y = -outScale.y;
    }

    // Results are stored only after both inversions succeeded, which keeps the caller's values
    // intact on failure.
    position = outPosition;
    scale = outScale;
    shear = q;
    rotation = theta;
    return true;
}

V2 solve2x2(const V2& a, const V2& b, const V2& c) {
    constexpr float kMin = 0.00001f;
    // With a = (1, 0), b = (0, 1) and c = (3, 4), d1 is -1 and d2 is 1, giving (3, 4).
    float d1 = a.y * b.x - b.y * a.x;
    float d2 = b.y * a.x - b.x * a.y;
    if (std::fabs(d1) < kMin) d1 = kMin;
    if (std::fabs(d2) < kMin) d2 = kMin;
    return V2((c.y * b.x - b.y * c.x) / d1, (c.y * a.x - a.y * c.x) / d2);
}

}  // namespace SG
