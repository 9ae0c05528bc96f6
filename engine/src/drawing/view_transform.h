#pragma once

#include "foundation/vector2.h"

namespace QN {

// The 2-D camera of the render system: where the workspace is looked at, how much it is
// magnified and by how many degrees it is turned.
struct ViewTransform {
    Vector2<float> mPosition{0.0f, 0.0f};
    Vector2<float> mScale{1.0f, 1.0f};
    float mAngle = 0.0f;
};

}  // namespace QN
