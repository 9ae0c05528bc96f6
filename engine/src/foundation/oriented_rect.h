#pragma once

#include "foundation/vector2.h"

namespace QN {

// A rotatable hit area: origin o, corner b next to o, corner a next to o along the
// other edge, and the angle in degrees the corners were last turned to.
struct OrientedRect {
    Vector2<float> o;
    Vector2<float> b;
    Vector2<float> a;
    float angle;

    OrientedRect() : angle(0.0f) {}

    // Edges are inside.
    bool contains(const Vector2<float>& point) const {
        Vector2<float> v = point - o;
        Vector2<float> e1 = a - o;
        Vector2<float> e2 = b - o;
        Vector2<float> n1 = e1;
        n1.normalize();
        Vector2<float> n2 = e2;
        n2.normalize();
        float s = v.dot(n1) / e1.length();
        float t = v.dot(n2) / e2.length();
        return s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= 1.0f;
    }

    // Turns the corners about the centre by the difference to the stored angle.
    void setAngle(float newAngle, const Vector2<float>& centre) {
        float delta = newAngle - angle;
        angle = newAngle;
        o.rotate(delta, centre);
        a.rotate(delta, centre);
        b.rotate(delta, centre);
    }
};

}  // namespace QN
