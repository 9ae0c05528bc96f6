#pragma once

#include "foundation/matrix3.h"
#include "foundation/vector2.h"

namespace SG {

// fmod in single precision: a - trunc(a / b) * b, with the sign of a.
float floatRemainder(float a, float b);

// Rows (cos, sin, 0), (-sin, cos, 0), (0, 0, 1).
QN::Matrix3 rotationMatrix(float radians);
QN::Matrix3 translationMatrix(const QN::Vector2<float>& t);
QN::Matrix3 scaleMatrix(const QN::Vector2<float>& s);

// T(-pivot) * S(scale) * shear * R(rotation) * T(position + pivot): the pivot is moved to
// the origin, scaled, sheared, turned, then carried to position + pivot.
QN::Matrix3 composeTransform(const QN::Vector2<float>& position, float rotationDegrees,
                             const QN::Vector2<float>& scale, const QN::Vector2<float>& pivot,
                             const QN::Matrix3& shear);

// Radians from (1, 0) to the first row, between -pi and 2pi.
float matrixAngle(const QN::Matrix3& m);

// angle moved by whole turns into the turn (and onto the side of zero) of reference.
float unwrapAngle(float reference, float angle);

// The inverse of m; false, with out untouched, when m is singular (a zero scale), so that
// callers keep their old values instead of spreading NaN.
bool invertMatrix(QN::Matrix3& out, const QN::Matrix3& m);

// Splits m into position, rotation, scale and shear about pivot. rotation is read as a
// hint in degrees and written in radians; mirroring goes into the scale signs. Returns
// false and writes nothing when m is singular.
bool decomposeTransform(const QN::Matrix3& m, QN::Vector2<float>& position, float& rotation,
                        QN::Vector2<float>& scale, const QN::Vector2<float>& pivot, QN::Matrix3& shear);

// (s, t) with s * a + t * b = c; both determinants are kept at least 0.00001 away from 0.
QN::Vector2<float> solve2x2(const QN::Vector2<float>& a, const QN::Vector2<float>& b, const QN::Vector2<float>& c);

}  // namespace SG
