/*
 * Moves, turns and spins the live particles of an emitter, one behaviour per class. The emitter
 * calls attach to size the entry array, onEmit at a birth to store starting values, and update
 * after it has aged its particles. An entry and its particle record share one index, and
 * forEachLive walks both together. The affectors write into the same position and angle, so their
 * order in the emitter's list decides what a later one sees.
 */
#include "particles/particle_affectors.h"

#include <algorithm>
#include <cmath>

#include "foundation/math_utils.h"
#include "particles/particle_emitter.h"
#include "foundation/random.h"
#include "drawing/render_system_base.h"

namespace QN {

namespace {

// The particle's life percentage, whole.
int lifePercent(const ParticleEmitter::Particle& p) {
    // Ageing moves dt from remaining to age, so the sum stays the full life: age 1 with 3
    // remaining gives 25.
    float life = p.age + p.remaining;
    return life != 0.0f ? static_cast<int>(p.age / life * 100.0f) : 0;
}

// A draw of 0 gives low and a draw of kRandMax gives high. Equal limits still use up one draw.
float randomBetween(float low, float high) {
    return low + static_cast<float>(QN::rand()) * (high - low) / static_cast<float>(kRandMax);
}

Vector2<float> normalized(Vector2<float> v) {
    float len = v.length();
    // A zero vector comes back unchanged, because dividing by its length would put NaN into
    // positions.
    return len > 0.0f ? v / len : v;
}

Vector2<float> rotated(const Vector2<float>& p, float radians) {
    float c = std::cos(radians);
    float s = std::sin(radians);
    return Vector2<float>(p.x * c - p.y * s, p.x * s + p.y * c);
}

// Distance travelled in dt from speed under a constant acceleration g, exact for equal steps.
float stepDistance(float& speed, float g, float dt) {
    // The distance needs the speed from before this step, so it is taken first. From rest with g
    // 10, two steps of 0.5 cover 1.25 and 3.75, together the 5 that a single step of 1 gives.
    float d = speed * dt + g * dt * dt / 2.0f;
    speed += g * dt;
    return d;
}

}  // namespace

template <typename Entry>
void ParticleAffectorWith<Entry>::attach(ParticleEmitter* emitter) {
    ParticleAffector::attach(emitter);
    mEntries.assign(static_cast<size_t>(std::max(emitter->mMaxParticlesCount, 0)), Entry());
}

// An affector that is not attached, such as a fresh copy, reports 0. Taking the smaller size keeps
// an index valid in both arrays while their sizes differ.
template <typename Entry>
int ParticleAffectorWith<Entry>::usableCount() const {
    if (mEmitter == nullptr) return 0;
    return std::min(static_cast<int>(mEntries.size()), mEmitter->getCapacity());
}

// The visitor gets references into both arrays, so it must not resize either. Particles that ran
// out in this update's ageing are already free and are skipped.
template <typename Entry>
template <typename Visit>
void ParticleAffectorWith<Entry>::forEachLive(Visit&& visit) {
    int count = usableCount();
    for (int i = 0; i < count; ++i) {
        ParticleEmitter::Particle& particle = mEmitter->getParticle(i);
        if (!particle.free) visit(i, particle, mEntries[static_cast<size_t>(i)]);
    }
}

// The three archive operations walk the kind's members, then the base's.
#define QN_AFFECTOR_ARCHIVE(Class)                    \
    void Class::serialize(VisitorArchive& a) {        \
        visitMembers([&a](auto pair) { a << pair; }); \
        ParticleAffector::serialize(a);               \
    }                                                 \
    void Class::load(XmlIArchive& a) {                \
        visitMembers([&a](auto pair) { a >> pair; }); \
        ParticleAffector::load(a);                    \
    }                                                 \
    void Class::save(XmlOArchive& a) {                \
        visitMembers([&a](auto pair) { a << pair; }); \
        ParticleAffector::save(a);                    \
    }

// Linear movement.
template <typename Visit>
void ParticleLinearMovementAffector::visitMembers(Visit&& visit) {
    // One list serves reading and writing, so a setting added here is archived in all three
    // operations.
    visit(makeNvp("mInitialDirection", &mInitialDirection));
    visit(makeNvp("mInitialVelocity", &mInitialVelocity));
}
QN_AFFECTOR_ARCHIVE(ParticleLinearMovementAffector)

void ParticleLinearMovementAffector::onEmit(int index) {
    if (index >= usableCount()) return;
    LinearMovementEntry& entry = mEntries[static_cast<size_t>(index)];
    entry.direction = mInitialDirection.getRandomValue();
    // The curve is read once, at the emitter's progress at birth; the particle keeps this speed
    // for life.
    entry.speed = mInitialVelocity.getMeanValue(mEmitter->getLifeProgress());
}

void ParticleLinearMovementAffector::update(float dt) {
    forEachLive(
        [dt](int, ParticleEmitter::Particle& p, LinearMovementEntry& e) { p.position += e.direction * e.speed * dt; });
}

// Graphic move.
template <typename Visit>
void ParticleGraphicMoveAffector::visitMembers(Visit&& visit) {
    visit(makeNvp("mAngleGraphic", &mAngleGraphic));
    visit(makeNvp("mVelocityGraphic", &mVelocityGraphic));
}
QN_AFFECTOR_ARCHIVE(ParticleGraphicMoveAffector)

void ParticleGraphicMoveAffector::onEmit(int index) {
    // Drawn even though the first update overwrites it: it keeps the shared sequence.
    int heading = QN::rand() % 360;
    if (index < usableCount()) mEntries[static_cast<size_t>(index)].heading = static_cast<float>(heading);
}

void ParticleGraphicMoveAffector::update(float dt) {
    CurvePassMemo<float> velocities(mVelocityGraphic, &TimedValueInterval<float>::getMeanValue);
    CurvePassMemo<float> headings(mAngleGraphic, &TimedValueInterval<float>::getMeanValue);
    forEachLive([&](int, ParticleEmitter::Particle& p, GraphicMoveEntry& e) {
        int pct = lifePercent(p);
        float v = velocities.at(pct) * dt;
        e.heading = headings.at(pct);
        float c = e.heading + p.angle;
        if (pct > 99.9f) {
            p.angle = c;
            e.heading = c;
        }
        // The step lies along x and is then turned, so a length of 2 at 90 degrees becomes (0, 2).
        p.position += rotated(Vector2<float>(v, 0.0f), c * kDegToRad);
    });
}

// Rotation about the emitter origin.
template <typename Visit>
void ParticleRotateAffector::visitMembers(Visit&& visit) {
    visit(makeNvp("mInitialAngleVelocity", &mInitialAngleVelocity));
    visit(makeNvp("mInitialRotateCoeffMin", &mInitialRotateCoeffMin));
    visit(makeNvp("mInitialRotateCoeffMax", &mInitialRotateCoeffMax));
}
QN_AFFECTOR_ARCHIVE(ParticleRotateAffector)

void ParticleRotateAffector::onEmit(int index) {
    if (index >= usableCount()) return;
    RotateEntry& entry = mEntries[static_cast<size_t>(index)];
    entry.angularVelocity = mInitialAngleVelocity.getMeanValue(mEmitter->getLifeProgress());
    // The centre is fixed at birth, so a global particle keeps circling the point where the
    // emitter stood then.
    entry.centre = mEmitter->getWorldOffset();
    entry.coefficient = randomBetween(mInitialRotateCoeffMin, mInitialRotateCoeffMax);
}

void ParticleRotateAffector::update(float dt) {
    bool global = mEmitter != nullptr && mEmitter->mGlobalCoords;
    forEachLive([dt, global](int, ParticleEmitter::Particle& p, RotateEntry& e) {
        float a = e.angularVelocity * dt * e.coefficient;
        // Global positions are made relative to the centre, turned and moved back: around (10, 0),
        // a quarter turn takes (11, 0) to (10, 1). Local positions already count from the emitter
        // origin.
        p.position = global ? e.centre + rotated(p.position - e.centre, a) : rotated(p.position, a);
    });
}

// Sprite spin.
template <typename Visit>
void ParticleRotateSpriteAffector::visitMembers(Visit&& visit) {
    visit(makeNvp("mInitialMinAngle", &mInitialMinAngle));
    visit(makeNvp("mInitialMaxAngle", &mInitialMaxAngle));
    visit(makeNvp("mInitialRotateCoeffMin", &mInitialRotateCoeffMin));
    visit(makeNvp("mInitialRotateCoeffMax", &mInitialRotateCoeffMax));
    visit(makeNvp("mInitialAngleVelocity", &mInitialAngleVelocity));
}
QN_AFFECTOR_ARCHIVE(ParticleRotateSpriteAffector)

void ParticleRotateSpriteAffector::onEmit(int index) {
    if (index >= usableCount()) return;
    float angle = randomBetween(mInitialMinAngle, mInitialMaxAngle);
    float coefficient = randomBetween(mInitialRotateCoeffMin, mInitialRotateCoeffMax);
    // Adds to the angle instead of setting it, so several affectors can contribute; the emitter
    // zeroes it before onEmit.
    mEmitter->getParticle(index).angle += angle;
    mEntries[static_cast<size_t>(index)].coefficient = coefficient;
}

void ParticleRotateSpriteAffector::update(float dt) {
    // The curve read below needs the emitter before forEachLive gets to check for null.
    if (mEmitter == nullptr) return;
    float velocity = mInitialAngleVelocity.getMeanValue(mEmitter->getLifeProgress());
    forEachLive([dt, velocity](int, ParticleEmitter::Particle& p, RotateSpriteEntry& e) {
        p.angle += velocity * (dt * e.coefficient);
    });
}

// Gravity along a fixed direction.
template <typename Visit>
void ParticleGravityAffector::visitMembers(Visit&& visit) {
    visit(makeNvp("mForce", &mForce));
    visit(makeNvp("mDirection", &mDirection));
}
QN_AFFECTOR_ARCHIVE(ParticleGravityAffector)

void ParticleGravityAffector::onEmit(int index) {
    // Records are reused by later births, so the speed gathered by the previous particle must be
    // cleared.
    if (index < usableCount()) mEntries[static_cast<size_t>(index)].speed = 0.0f;
}

void ParticleGravityAffector::update(float dt) {
    if (mEmitter == nullptr) return;
    float g = mForce.getMeanValue(mEmitter->getLifeProgress());
    forEachLive([this, dt, g](int, ParticleEmitter::Particle& p, GravityEntry& e) {
        p.position += mDirection * stepDistance(e.speed, g, dt);
    });
}

// Gravity towards a point.
template <typename Visit>
void ParticleGravityPointAffector::visitMembers(Visit&& visit) {
    visit(makeNvp("mForce", &mForce));
    visit(makeNvp("mMaxVelocity", &mMaxVelocity));
}
QN_AFFECTOR_ARCHIVE(ParticleGravityPointAffector)

void ParticleGravityPointAffector::onEmit(int index) {
    if (index >= usableCount()) return;
    GravityPointEntry& entry = mEntries[static_cast<size_t>(index)];
    entry.speed = 0.0f;
    // In local coordinates the emitter origin is zero; global particles are pulled to where the
    // emitter stood at their birth.
    entry.point = mEmitter->mGlobalCoords ? mEmitter->getWorldOffset() : Vector2<float>();
}

void ParticleGravityPointAffector::update(float dt) {
    if (mEmitter == nullptr) return;
    float g = mForce.getMeanValue(mEmitter->getLifeProgress());
    forEachLive([dt, g](int, ParticleEmitter::Particle& p, GravityPointEntry& e) {
        Vector2<float> s = normalized(e.point - p.position);
        float nx = static_cast<float>(QN::rand()) * 2.0f / static_cast<float>(kRandMax) - 1.0f;
        float ny = static_cast<float>(QN::rand()) * 2.0f / static_cast<float>(kRandMax) - 1.0f;
        Vector2<float> n = normalized(Vector2<float>(nx, ny));
        float sl = s.length();
        // Away from the point sl is about 1 and the random part nearly vanishes. On the point s is
        // zero, so the particle leaves in a random direction instead of having none.
        Vector2<float> direction = normalized(s * sl + n * (1.0f - sl));
        p.position += direction * stepDistance(e.speed, g, dt);
    });
}

// Facing the direction of motion.
template <typename Visit>
void ParticleAutoRotateAffector::visitMembers(Visit&& visit) {
    visit(makeNvp("mDiffAngle", &mDiffAngle));
}
QN_AFFECTOR_ARCHIVE(ParticleAutoRotateAffector)

void ParticleAutoRotateAffector::onEmit(int index) {
    if (index < usableCount()) mEntries[static_cast<size_t>(index)].previous = mEmitter->getParticle(index).position;
}

// Works from the distance moved since its last update, so it sees moves of affectors earlier in
// the list at once and those of later ones one update late.
void ParticleAutoRotateAffector::update(float) {
    forEachLive([this](int, ParticleEmitter::Particle& p, AutoRotateEntry& e) {
        Vector2<float> d = p.position - e.previous;
        float l = d.length();
        // Steps this small give no dependable direction, so the old angle stays.
        if (l > 0.0005f) {
            float deg = safeAcos(d.x / l) * kRadToDeg;
            // The arc cosine covers only 0 to 180 degrees, so the sign of y picks the half: a move
            // of (0, -1) gives 90, then 270.
            if (d.y < 0.0f) deg = 360.0f - deg;
            p.angle = deg + mDiffAngle;
        }
        // Updated after tiny steps too, so they do not add up to a turn.
        e.previous = p.position;
    });
}

#undef QN_AFFECTOR_ARCHIVE

}  // namespace QN
