#pragma once

namespace QN::platform {

// 4x4 floats, row-major, row vectors (p' = p M), as Direct3D takes them; the engine's
// camera matrices and the render device's transforms are the same type.
struct Matrix4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

// a then b for row vectors: p (a b).
Matrix4 multiply(const Matrix4& a, const Matrix4& b);

}  // namespace QN::platform
