/*
 * Gives the base emitter four placement shapes, each of which overrides placeParticle, while the
 * three with an area also archive the members that describe it.
 */
#pragma once

#include <string>

#include "particles/particle_emitter.h"
#include "foundation/rect.h"

namespace QN {

// Emitters that differ from the base only in where a new particle is placed, in the
// emitter's local frame.
class ParticlePointEmitter : public ParticleEmitter {
public:
    // The same string ParticleSystem registers this class under; keep the two equal.
    std::string getClassName() const override { return "ParticlePointEmitter"; }
    void placeParticle(int index) override;
};

class ParticleBoxEmitter : public ParticleEmitter {
public:
    void serialize(VisitorArchive& a) override;
    void load(XmlIArchive& a) override;
    void save(XmlOArchive& a) override;
    std::string getClassName() const override { return "ParticleBoxEmitter"; }
    void placeParticle(int index) override;

    Rect mRect;
    // In degrees; placeParticle converts it to radians.
    float mRectAngle = 0.0f;
};

class ParticleQuadEmitter : public ParticleEmitter {
public:
    void serialize(VisitorArchive& a) override;
    void load(XmlIArchive& a) override;
    void save(XmlOArchive& a) override;
    std::string getClassName() const override { return "ParticleQuadEmitter"; }
    void placeParticle(int index) override;

    // The corner names decide which edges are paired: left with right for one draw, bottom with
    // top for the other.
    Vector2<float> mPointLeftTop;
    Vector2<float> mPointLeftBottom;
    Vector2<float> mPointRightTop;
    Vector2<float> mPointRightBottom;
};

class ParticleCircleEmitter : public ParticleEmitter {
public:
    void serialize(VisitorArchive& a) override;
    void load(XmlIArchive& a) override;
    void save(XmlOArchive& a) override;
    std::string getClassName() const override { return "ParticleCircleEmitter"; }
    void placeParticle(int index) override;

    // The greatest distance from the local origin; 0 puts every particle on it.
    float mRadius = 0.0f;
};

}  // namespace QN
