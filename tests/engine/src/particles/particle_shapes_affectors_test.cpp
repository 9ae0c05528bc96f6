/*
 * Checks where emitter shapes place their particles and how affectors move or turn them
 * afterwards. Rig configures an emitter, adds an optional affector, and puts both into an effect
 * that is started at once; fill then steps until the records are live. Shape tests gather the
 * positions into Bounds and compare them with the expected area. Affector tests step the effect
 * with known speeds or forces and compare one record, calling onEmit(0) where they need its entry
 * set up afresh. Tests that depend on particular draws seed the shared random generator first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "particles/particle_affectors.h"
#include "particles/particle_emitter_shapes.h"
#include "particles/particle_fx.h"
#include "foundation/random.h"

namespace {

using QN::ParticleEmitter;
using QN::ParticleFX;
using V = QN::Vector2<float>;

QN::TimedValueInterval<float> flat(float value) { return QN::TimedValueInterval<float>(1, value, value); }

void configure(ParticleEmitter& e, float rate, int maxParticles) {
    e.mEmitRate = flat(rate);
    // A life of 1000 s is far longer than a test runs, so records once filled stay live and can be
    // compared between steps.
    e.mInitialLifeTime = flat(1000.0f);
    e.mInitialScaleX = flat(1.0f);
    e.mInitialScaleY = flat(1.0f);
    e.mMaxParticlesCount = maxParticles;
    e.mEmitterLifeTime = -1.0f;
    e.mLooped = true;
}

// Owns the effect; the emitter emits `count` particles in the first update.
struct Rig {
    ParticleFX fx;
    ParticleEmitter* emitter;
    Rig(ParticleEmitter* e, int count, QN::ParticleAffector* affector = nullptr) : emitter(e) {
        // With an interval of 0.001 s a step of 0.01 offers about ten births.
        configure(*e, 1000.0f, count);
        // The affector joins the list before init, so it is set up together with the emitter. One
        // added later has to be attached by hand, as AutoRotateFacesTheMotion does.
        if (affector != nullptr) e->mParticleAffectors.push_back(affector);
        fx.addEmitter(e);
        fx.init();
    }
    // Steps until every record is live (emission is limited per step by the accumulator).
    void fill() {
        // The limit of 100 steps ends the loop even if the emitter does not fill; at about ten
        // births a step, 400 records need about 40 steps.
        for (int i = 0; i < 100 && emitter->getLiveCount() < emitter->getCapacity(); ++i) fx.update(0.01f);
    }
};

struct Bounds {
    // The limits start the wrong way round, so the first point added sets them all.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    void add(const V& p) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
};

// Reads free records too, so the emitter has to be filled first or unused positions would count.
Bounds boundsOf(const ParticleEmitter& e) {
    Bounds b;
    for (int i = 0; i < e.getCapacity(); ++i) b.add(e.getParticle(i).position);
    return b;
}

TEST(ParticleShapesTest, BoxTurnsAboutTheEmitterOrigin) {
    struct Case {
        QN::Rect rect;
        float angle;
        Bounds expected;
    };
    // The draws must reach into the outer fifth of the area. For the first box some x must be
    // below -10 + 20 * 0.2 = -6 and some y above 5 - 10 * 0.2 = 3.
    const float tol = 0.2f;
    const Case cases[] = {
        {QN::Rect(-10, -5, 10, 5), 0.0f, {-10, 10, -5, 5}},
        {QN::Rect(-10, -5, 10, 5), 90.0f, {-5, 5, -10, 10}},
        // Off the origin: turned about the origin, not about its own centre.
        {QN::Rect(10, 0, 20, 2), 180.0f, {-20, -10, -2, 0}},
    };
    for (const Case& c : cases) {
        QN::srand(7);
        auto* box = new QN::ParticleBoxEmitter();
        box->mRect = c.rect;
        box->mRectAngle = c.angle;
        Rig rig(box, 400);
        rig.fill();
        ASSERT_EQ(400, box->getLiveCount());
        Bounds b = boundsOf(*box);
        // The small margin allows for rounding in the sine and cosine of the turn.
        EXPECT_GE(b.minX, c.expected.minX - 1e-3f) << c.angle;
        EXPECT_LE(b.maxX, c.expected.maxX + 1e-3f) << c.angle;
        EXPECT_GE(b.minY, c.expected.minY - 1e-3f) << c.angle;
        EXPECT_LE(b.maxY, c.expected.maxY + 1e-3f) << c.angle;
        // The draws cover the shape.
        EXPECT_LT(b.minX, c.expected.minX + (c.expected.maxX - c.expected.minX) * tol) << c.angle;
        EXPECT_GT(b.maxY, c.expected.maxY - (c.expected.maxY - c.expected.minY) * tol) << c.angle;
    }
}

TEST(ParticleShapesTest, PointCircleAndQuadPlacements) {
    QN::srand(3);
    auto* point = new QN::ParticlePointEmitter();
    point->mPosition = V(4, 4);
    Rig points(point, 20);
    points.fill();
    Bounds p = boundsOf(*point);
    // Positions are kept relative to the emitter, so its own place at (4, 4) must not appear in
    // them.
    EXPECT_EQ(0.0f, p.minX);
    EXPECT_EQ(0.0f, p.maxY);

    auto* circle = new QN::ParticleCircleEmitter();
    // A radius of 0 is allowed and puts the particles on one point.
    circle->mRadius = 0.0f;
    Rig zero(circle, 20);
    zero.fill();
    Bounds z = boundsOf(*circle);
    EXPECT_FLOAT_EQ(0.0f, z.maxX - z.minX);

    // An axis-aligned quad acts as an unturned box.
    auto* quad = new QN::ParticleQuadEmitter();
    quad->mPointLeftTop = V(-10, -5);
    quad->mPointRightTop = V(10, -5);
    quad->mPointLeftBottom = V(-10, 5);
    quad->mPointRightBottom = V(10, 5);
    Rig quads(quad, 300);
    quads.fill();
    Bounds q = boundsOf(*quad);
    EXPECT_GE(q.minX, -10.001f);
    EXPECT_LE(q.maxX, 10.001f);
    EXPECT_GE(q.minY, -5.001f);
    EXPECT_LE(q.maxY, 5.001f);
}

TEST(ParticleShapesTest, QuadWithParallelConstructionLinesStaysFinite) {
    // Four collinear corners: the crossing of the construction lines does not exist.
    auto* quad = new QN::ParticleQuadEmitter();
    // The corners lie at x = 0, 1, 2 and 3 on one line, so a particle has to end up between 0 and
    // 3 with y finite.
    quad->mPointLeftTop = V(0, 0);
    quad->mPointLeftBottom = V(1, 0);
    quad->mPointRightTop = V(2, 0);
    quad->mPointRightBottom = V(3, 0);
    Rig rig(quad, 50);
    rig.fill();
    for (int i = 0; i < quad->getCapacity(); ++i) {
        const V& at = quad->getParticle(i).position;
        ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y)) << i;
        EXPECT_GE(at.x, -1e-4f);
        EXPECT_LE(at.x, 3.0001f);
    }
}

TEST(ParticleAffectorsTest, GravityIsExactForConstantForce) {
    auto* gravity = new QN::ParticleGravityAffector();
    gravity->mForce = flat(10.0f);
    auto* emitter = new ParticleEmitter();
    Rig rig(emitter, 1, gravity);
    rig.fx.update(0.01f);
    ASSERT_EQ(1, emitter->getLiveCount());
    // Stops further emission, so only the one live particle matters from here on.
    emitter->mEmitRate = flat(0.0f);
    V start = emitter->getParticle(0).position;
    // The emission step already applied one step of gravity; measure from a fresh record.
    gravity->onEmit(0);
    start = emitter->getParticle(0).position;
    for (int i = 0; i < 10; ++i) rig.fx.update(0.1f);
    // Half of 10 times 1 s squared is 5. Ten steps of 0.1 that used only the speed at the end of
    // each step would give 5.5, and the speed at its start 4.5, so the tolerance tells these
    // apart.
    EXPECT_NEAR(5.0f, emitter->getParticle(0).position.y - start.y, 1e-4f);
    EXPECT_FLOAT_EQ(start.x, emitter->getParticle(0).position.x);
}

TEST(ParticleAffectorsTest, AutoRotateFacesTheMotion) {
    struct Case {
        V velocity;
        float expected;
    };
    // Angles run from the positive x axis towards positive y: (0, 1) is 90 degrees and (0, -1) is
    // 270.
    const Case cases[] = {{V(0, 1), 90.0f}, {V(0, -1), 270.0f}, {V(1, 0), 0.0f}, {V(-1, 0), 180.0f}};
    for (const Case& c : cases) {
        auto* linear = new QN::ParticleLinearMovementAffector();
        linear->mInitialDirection = QN::ValueRange<V>(c.velocity, c.velocity);
        linear->mInitialVelocity = flat(10.0f);
        auto* rotate = new QN::ParticleAutoRotateAffector();
        rotate->mDiffAngle = 5.0f;
        auto* emitter = new ParticleEmitter();
        Rig rig(emitter, 1, linear);
        emitter->mParticleAffectors.push_back(rotate);
        // Rig has already run init, so the second affector is attached here by hand.
        rotate->attach(emitter);
        rig.fx.update(0.01f);
        // The first update bears the particle; this one moves it far enough to give a clear
        // direction.
        rig.fx.update(0.1f);
        ASSERT_EQ(1, emitter->getLiveCount());
        // mDiffAngle is added to the direction, so the four cases expect 95, 275, 5 and 185
        // degrees.
        EXPECT_NEAR(c.expected + 5.0f, emitter->getParticle(0).angle, 1e-3f) << c.velocity.x << "," << c.velocity.y;
        // Still: the angle stays.
        linear->mInitialVelocity = flat(0.0f);
        // The speed is taken from the curve at emission, so the new value of 0 reaches the
        // particle only through another onEmit.
        linear->onEmit(0);
        float angle = emitter->getParticle(0).angle;
        rig.fx.update(0.1f);
        EXPECT_FLOAT_EQ(angle, emitter->getParticle(0).angle);
    }
}

TEST(ParticleAffectorsTest, RotateWithZeroCoefficientLeavesParticlesInPlace) {
    auto* rotate = new QN::ParticleRotateAffector();
    // Only the speed of turning is set. The coefficient keeps its default, and with that a speed
    // of 3 must not move anything.
    rotate->mInitialAngleVelocity = flat(3.0f);
    auto* box = new QN::ParticleBoxEmitter();
    // The box lies away from the origin, so even a small turn about it would change the positions.
    box->mRect = QN::Rect(1, 1, 5, 5);
    Rig rig(box, 10, rotate);
    rig.fill();
    V before = box->getParticle(0).position;
    for (int i = 0; i < 5; ++i) rig.fx.update(0.1f);
    EXPECT_FLOAT_EQ(before.x, box->getParticle(0).position.x);
    EXPECT_FLOAT_EQ(before.y, box->getParticle(0).position.y);
}

TEST(ParticleAffectorsTest, GravityPointPullsTowardsTheEmitterOrigin) {
    auto* pull = new QN::ParticleGravityPointAffector();
    pull->mForce = flat(50.0f);
    auto* box = new QN::ParticleBoxEmitter();
    // Particles start between about 28 and 42 units from the origin, far enough for three steps of
    // pull to bring them nearer.
    box->mRect = QN::Rect(20, 20, 30, 30);
    Rig rig(box, 5, pull);
    rig.fill();
    float before = box->getParticle(0).position.length();
    for (int i = 0; i < 3; ++i) rig.fx.update(0.1f);
    EXPECT_LT(box->getParticle(0).position.length(), before);
}

TEST(ParticleAffectorsTest, GraphicMoveStillDrawsItsHeading) {
    auto* move = new QN::ParticleGraphicMoveAffector();
    auto* emitter = new ParticleEmitter();
    Rig rig(emitter, 1, move);
    QN::srand(11);
    // Takes the first two numbers after the seed as a reference; the same seed below then replays
    // them for onEmit.
    int first = QN::rand();
    int second = QN::rand();
    QN::srand(11);
    move->onEmit(0);
    EXPECT_FLOAT_EQ(static_cast<float>(first % 360), move->getEntry(0).heading);
    // If the next number is the second one, onEmit has used exactly one draw, and later draws stay
    // in step with the seed.
    EXPECT_EQ(second, QN::rand());
}

TEST(ParticleAffectorsTest, UpdatesStayWithinTheSmallerArray) {
    // The emitter grows its records after the affector was attached: the affector walks
    // only the entries it has.
    auto* linear = new QN::ParticleLinearMovementAffector();
    linear->mInitialDirection = QN::ValueRange<V>(V(1, 0), V(1, 0));
    linear->mInitialVelocity = flat(1.0f);
    auto* emitter = new ParticleEmitter();
    Rig rig(emitter, 2, linear);
    // The affector is cut to one entry while the emitter has two records and is about to grow to
    // 50.
    linear->resize(1);
    emitter->mMaxParticlesCount = 50;
    for (int i = 0; i < 20; ++i) rig.fx.update(0.05f);
    // More than the first two records are live, so the emitter did grow while the affector stepped
    // with its single entry.
    EXPECT_GT(emitter->getLiveCount(), 2);
}

}  // namespace
