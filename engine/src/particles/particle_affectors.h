/*
 * Declares seven particle behaviours that share one storage scheme: ParticleAffectorWith keeps a
 * vector of a small entry struct, and each concrete class supplies its own struct. The public
 * members are settings shared by all particles and archived through visitMembers, while entries
 * hold what differs from particle to particle. onEmit and update work on those entries, so an
 * affector has to be attached before it can move anything.
 */
#pragma once

#include <string>
#include <vector>

#include "particles/particle_affector.h"
#include "particles/timed_value_interval.h"
#include "foundation/vector2.h"

namespace QN {

// Keeps one Entry per particle record of the emitter it is attached to.
template <typename Entry>
class ParticleAffectorWith : public ParticleAffector {
public:
    ParticleAffectorWith() = default;
    // A copy gets its own array when it is attached.
    ParticleAffectorWith(const ParticleAffectorWith& other) : ParticleAffector(other) {}

    void attach(ParticleEmitter* emitter) override;
    // Entries below the new count keep their values, so live particles carry on. A negative count
    // becomes 0 instead of wrapping to a huge size.
    void resize(int count) override { mEntries.resize(count > 0 ? static_cast<size_t>(count) : 0); }

    // The index is not checked: it must be below the array size, which is 0 until the affector is
    // attached.
    const Entry& getEntry(int index) const { return mEntries[static_cast<size_t>(index)]; }

protected:
    // The records both the array and the emitter have.
    int usableCount() const;
    // Calls visit(index, record, entry) for every live record in index order.
    template <typename Visit>
    void forEachLive(Visit&& visit);

    // Entry i belongs to the emitter's record i and may hold leftovers while that record is free.
    std::vector<Entry> mEntries;
};

struct LinearMovementEntry {
    Vector2<float> direction;
    // Multiplied with direction in update, so the length of direction scales the movement as well.
    float speed = 0.0f;
};
class ParticleLinearMovementAffector : public ParticleAffectorWith<LinearMovementEntry> {
public:
    void update(float dt) override;
    void onEmit(int index) override;
    void serialize(VisitorArchive& a) override;
    void load(XmlIArchive& a) override;
    void save(XmlOArchive& a) override;
    std::string getClassName() const override { return "ParticleLinearMovementAffector"; }

    // Calls visit with a name and address pair for each setting. The body is in the source file,
    // so it can be instantiated only there.
    template <typename Visit>
    void visitMembers(Visit&& visit);

    ValueRange<Vector2<float>> mInitialDirection;
    TimedValueInterval<float> mInitialVelocity;
};

struct GraphicMoveEntry {
    // In degrees; update overwrites it from mAngleGraphic at the particle's life percentage.
    float heading = 0.0f;
};
class ParticleGraphicMoveAffector : public ParticleAffectorWith<GraphicMoveEntry> {
public:
    void update(float dt) override;
    void onEmit(int index) override;
    void serialize(VisitorArchive& a) override;
    void load(XmlIArchive& a) override;
    void save(XmlOArchive& a) override;
    std::string getClassName() const override { return "ParticleGraphicMoveAffector"; }

    template <typename Visit>
    void visitMembers(Visit&& visit);

    TimedValueInterval<float> mAngleGraphic;
    TimedValueInterval<float> mVelocityGraphic;
};

struct RotateEntry {
    float angularVelocity = 0.0f;
    Vector2<float> centre;
    float coefficient = 1.0f;
};
class ParticleRotateAffector : public ParticleAffectorWith<RotateEntry> {
public:
    void update(float dt) override;
    void onEmit(int index) override;
    void serialize(VisitorArchive& a) override;
    void load(XmlIArchive& a) override;
    void save(XmlOArchive& a) override;
    std::string getClassName() const override { return "ParticleRotateAffector"; }

    template <typename Visit>
    void visitMembers(Visit&& visit);

    // In radians per unit of dt, read once at birth at the emitter's progress.
    TimedValueInterval<float> mInitialAngleVelocity;
    // Limits of the random factor drawn at birth. Both start at 0, so nothing turns until they are
    // set.
    float mInitialRotateCoeffMin = 0.0f;
    float mInitialRotateCoeffMax = 0.0f;
};

struct RotateSpriteEntry {
    float coefficient = 1.0f;
};
class ParticleRotateSpriteAffector : public ParticleAffectorWith<RotateSpriteEntry> {
public:
    void update(float dt) override;
    void onEmit(int index) override;
    void serialize(VisitorArchive& a) override;
    void load(XmlIArchive& a) override;
    void save(XmlOArchive& a) override;
    std::string getClassName() const override { return "ParticleRotateSpriteAffector"; }

    template <typename Visit>
    void visitMembers(Visit&& visit);

    // In degrees; the drawn angle is added to the particle at birth.
    float mInitialMinAngle = 0.0f;
    float mInitialMaxAngle = 0.0f;
    float mInitialRotateCoeffMin = 0.0f;
    float mInitialRotateCoeffMax = 0.0f;
    // In degrees per unit of dt, read in each update, so a change reaches particles already alive.
    TimedValueInterval<float> mInitialAngleVelocity;
};

struct GravityEntry {
    float speed = 0.0f;
};
class ParticleGravityAffector : public ParticleAffectorWith<GravityEntry> {
public:
    ParticleGravityAffector() : mForce(1, 0.0f, 5.0f), mDirection(0.0f, 1.0f) {}
    void update(float dt) override;
    void onEmit(int index) override;
    void serialize(VisitorArchive& a) override;
    void load(XmlIArchive& a) override;
    void save(XmlOArchive& a) override;
    std::string getClassName() const override { return "ParticleGravityAffector"; }

    template <typename Visit>
    void visitMembers(Visit&& visit);

    TimedValueInterval<float> mForce;
    // Used as it is, without normalising, so a length of 2 doubles the distance.
    Vector2<float> mDirection;
};

struct GravityPointEntry {
    float speed = 0.0f;
    Vector2<float> point;
};
class ParticleGravityPointAffector : public ParticleAffectorWith<GravityPointEntry> {
public:
    void update(float dt) override;
    void onEmit(int index) override;
    void serialize(VisitorArchive& a) override;
    void load(XmlIArchive& a) override;
    void save(XmlOArchive& a) override;
    std::string getClassName() const override { return "ParticleGravityPointAffector"; }

    template <typename Visit>
    void visitMembers(Visit&& visit);

    TimedValueInterval<float> mForce;
    float mMaxVelocity = 0.0f;
};

struct AutoRotateEntry {
    // Where the particle was at the end of this affector's last update.
    Vector2<float> previous;
};
class ParticleAutoRotateAffector : public ParticleAffectorWith<AutoRotateEntry> {
public:
    void update(float dt) override;
    void onEmit(int index) override;
    void serialize(VisitorArchive& a) override;
    void load(XmlIArchive& a) override;
    void save(XmlOArchive& a) override;
    std::string getClassName() const override { return "ParticleAutoRotateAffector"; }

    template <typename Visit>
    void visitMembers(Visit&& visit);

    // Degrees added to the direction of motion, for sprites whose picture does not face +x.
    float mDiffAngle = 0.0f;
};

}  // namespace QN
