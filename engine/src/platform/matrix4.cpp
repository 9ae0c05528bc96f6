/*
 * Multiplies two matrices row by column into a separate result, so either operand may also be
 * assigned the product.
 */
#include "platform/matrix4.h"

namespace QN::platform {

Matrix4 multiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 out;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
            out.m[i][j] = sum;
        }
    }
    return out;
}

}  // namespace QN::platform
