/*
 * Stores a rectangle as its four edges, so width and height are worked out on demand and come out
 * negative when the edges are swapped. The tests count edges as inside, and the arithmetic
 * operators work on each edge separately.
 */
#pragma once

#include "foundation/vector2.h"

namespace QN {

// left, top, right, bottom; nothing normalises a rectangle whose right is left of its left.
struct Rect {
    float left;
    float top;
    float right;
    float bottom;

    Rect() : left(0.0f), top(0.0f), right(0.0f), bottom(0.0f) {}
    Rect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    Rect(const Vector2<float>& topLeft, const Vector2<float>& bottomRight)
        : left(topLeft.x), top(topLeft.y), right(bottomRight.x), bottom(bottomRight.y) {}

    void set(float l, float t, float r, float b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }

    float getWidth() const { return right - left; }
    float getHeight() const { return bottom - top; }

    // All four edges are inside.
    bool contains(const Vector2<float>& p) const { return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom; }
    // The point is converted to float first, so integers beyond 2^24 may be rounded before the
    // test.
    bool contains(const Vector2<int>& p) const { return contains(Vector2<float>(p)); }

    // Touching edges intersect.
    bool intersects(const Rect& o) const {
        // Rectangles are apart only when one lies wholly past an edge of the other. Spans 0..10
        // and 10..20 share the edge 10 and still meet.
        return !(left > o.right || right < o.left || top > o.bottom || bottom < o.top);
    }

    void offset(const Vector2<float>& v) {
        left += v.x;
        right += v.x;
        top += v.y;
        bottom += v.y;
    }

    // Scales about the origin, so the position moves along with the size: left 10 and right 20
    // times 2 become 20 and 40.
    Rect operator*(float s) const { return Rect(left * s, top * s, right * s, bottom * s); }
    // Adds edge to edge; this is not a union of the two areas.
    Rect operator+(const Rect& o) const { return Rect(left + o.left, top + o.top, right + o.right, bottom + o.bottom); }
    Rect operator-(const Rect& o) const { return Rect(left - o.left, top - o.top, right - o.right, bottom - o.bottom); }
};

}  // namespace QN
