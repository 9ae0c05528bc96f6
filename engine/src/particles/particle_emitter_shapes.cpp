/*
 * Places each new particle on a point, or inside a rotated rectangle, a quadrilateral or a circle,
 * and writes the result into the record named by index. The three area shapes take two draws from
 * QN::rand per placement and map them onto their area. Their archive methods handle the shape's
 * own members first and then call the base for the rest.
 */
#include "particles/particle_emitter_shapes.h"

#include <cmath>

#include "foundation/math_utils.h"
#include "foundation/random.h"

namespace QN {

namespace {

// One placement's two draws, the first for u.
struct UnitPair {
    float u;
    float v;
};
// Separate statements fix the order of the draws; as arguments of one call they could run in
// either order.
UnitPair drawPair() {
    float u = static_cast<float>(QN::rand()) / static_cast<float>(kRandMax);
    float v = static_cast<float>(QN::rand()) / static_cast<float>(kRandMax);
    return {u, v};
}

}  // namespace

void ParticlePointEmitter::placeParticle(int index) { getParticle(index).position = Vector2<float>(); }

void ParticleBoxEmitter::serialize(VisitorArchive& a) {
    a << makeNvp("mRect", &mRect) << makeNvp("mRectAngle", &mRectAngle);
    ParticleEmitter::serialize(a);
}
void ParticleBoxEmitter::load(XmlIArchive& a) {
    a >> makeNvp("mRect", &mRect) >> makeNvp("mRectAngle", &mRectAngle);
    ParticleEmitter::load(a);
}
void ParticleBoxEmitter::save(XmlOArchive& a) {
    a << makeNvp("mRect", &mRect) << makeNvp("mRectAngle", &mRectAngle);
    ParticleEmitter::save(a);
}

// The point is turned about the emitter's local origin, not the rectangle's centre. With left 0,
// right 10, top 0, bottom 4, an angle of 90 degrees and both draws 0.5, (5, 2) becomes (-2, 5).
void ParticleBoxEmitter::placeParticle(int index) {
    float angle = mRectAngle * kDegToRad;
    UnitPair r = drawPair();
    float x = mRect.left + r.u * (mRect.right - mRect.left);
    float y = mRect.top + r.v * (mRect.bottom - mRect.top);
    float c = std::cos(angle);
    float s = std::sin(angle);
    getParticle(index).position = Vector2<float>(x * c - y * s, x * s + y * c);
}

void ParticleQuadEmitter::serialize(VisitorArchive& a) {
    a << makeNvp("mPointLeftTop", &mPointLeftTop) << makeNvp("mPointLeftBottom", &mPointLeftBottom)
      << makeNvp("mPointRightTop", &mPointRightTop) << makeNvp("mPointRightBottom", &mPointRightBottom);
    ParticleEmitter::serialize(a);
}
void ParticleQuadEmitter::load(XmlIArchive& a) {
    a >> makeNvp("mPointLeftTop", &mPointLeftTop) >> makeNvp("mPointLeftBottom", &mPointLeftBottom) >>
        makeNvp("mPointRightTop", &mPointRightTop) >> makeNvp("mPointRightBottom", &mPointRightBottom);
    ParticleEmitter::load(a);
}
void ParticleQuadEmitter::save(XmlOArchive& a) {
    a << makeNvp("mPointLeftTop", &mPointLeftTop) << makeNvp("mPointLeftBottom", &mPointLeftBottom)
      << makeNvp("mPointRightTop", &mPointRightTop) << makeNvp("mPointRightBottom", &mPointRightBottom);
    ParticleEmitter::save(a);
}

// Joins the left and right edges at v and the bottom and top edges at u, then takes the crossing
// of the two lines; k is its share of the way from pb to pt. In a unit square with u 0.25 and v
// 0.5, -0.5 over -1 gives k 0.5 and the point (0.25, 0.5).
void ParticleQuadEmitter::placeParticle(int index) {
    UnitPair r = drawPair();
    Vector2<float> pl = mPointLeftBottom + (mPointLeftTop - mPointLeftBottom) * r.v;
    Vector2<float> pr = mPointRightBottom + (mPointRightTop - mPointRightBottom) * r.v;
    Vector2<float> pt = mPointLeftTop + (mPointRightTop - mPointLeftTop) * r.u;
    Vector2<float> pb = mPointLeftBottom + (mPointRightBottom - mPointLeftBottom) * r.u;
    float numerator = (pr.x - pl.x) * (pb.y - pl.y) - (pr.y - pl.y) * (pb.x - pl.x);
    float denominator = (pr.y - pl.y) * (pt.x - pb.x) - (pr.x - pl.x) * (pt.y - pb.y);
    float k = numerator / denominator;
    // Parallel construction lines have no crossing: the bilinear point stands in.
    if (denominator == 0.0f || !std::isfinite(k)) k = r.v;
    getParticle(index).position = pb + (pt - pb) * k;
}

void ParticleCircleEmitter::serialize(VisitorArchive& a) {
    a << makeNvp("mRadius", &mRadius);
    ParticleEmitter::serialize(a);
}
void ParticleCircleEmitter::load(XmlIArchive& a) {
    a >> makeNvp("mRadius", &mRadius);
    ParticleEmitter::load(a);
}
void ParticleCircleEmitter::save(XmlOArchive& a) {
    a << makeNvp("mRadius", &mRadius);
    ParticleEmitter::save(a);
}

// The distance is linear in the draw, so about half the particles land within half the radius, a
// quarter of the area. Draws 0.25 and 0.5 with radius 10 give (0, 5).
void ParticleCircleEmitter::placeParticle(int index) {
    UnitPair r = drawPair();
    float angle = r.u * kTwoPi;
    float radius = r.v * mRadius;
    getParticle(index).position = Vector2<float>(std::cos(angle) * radius, std::sin(angle) * radius);
}

}  // namespace QN
