#include <gtest/gtest.h>

#include <cmath>

#include "particles/particle_tail.h"

namespace {

using QN::ParticleTail;
using QN::ParticleTailSettings;
using V = QN::Vector2<float>;

ParticleTailSettings makeSettings(int maxSegments, float fadeSpeed) {
    ParticleTailSettings s;
    s.mMaxSegments = maxSegments;
    s.ringLength = maxSegments + 7;
    s.mHeadSize = 4;
    s.mHeadSizeTex = 8;
    s.mFadeSpeed = fadeSpeed;
    s.mMinDistSegments = 2.0f;
    s.frameSize = V(64, 16);
    return s;
}

// A tail without sprite on its own settings.
struct TailRig {
    ParticleTailSettings settings;
    ParticleTail tail;
    TailRig(const ParticleTailSettings& s, float width) : settings(s) {
        tail.setup(nullptr, &settings);
        tail.setWidth(width);
    }
};

bool finite(const V& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

void expectFiniteGeometry(const ParticleTail& tail) {
    for (int i = 0; i < tail.getRingLength(); ++i) {
        const ParticleTail::Segment& s = tail.getSegment(i);
        for (const V& c : s.corners) ASSERT_TRUE(finite(c)) << "segment " << i;
        ASSERT_TRUE(finite(s.side) && finite(s.direction) && std::isfinite(s.length)) << "segment " << i;
        ASSERT_TRUE(std::isfinite(s.u0) && std::isfinite(s.u1)) << "segment " << i;
    }
}

// Drives the particle along x at `speed` units per second, `steps` updates of dt.
void run(ParticleTail& tail, V& at, float speed, int steps, float dt = 0.1f) {
    for (int i = 0; i < steps; ++i) {
        at.x += speed * dt;
        tail.update(dt, at);
    }
}

TEST(ParticleTailTest, StillParticleNeverStarts) {
    TailRig rig(makeSettings(5, 0.0f), 3.0f);
    ParticleTail& tail = rig.tail;
    V at(0.05f, 0.0f);
    for (int i = 0; i < 20; ++i) {
        at.y = (i % 2) * 0.1f;  // Jitter within 0.1 of the last recorded position.
        tail.update(0.1f, at);
    }
    EXPECT_EQ(0, tail.getCount());
}

TEST(ParticleTailTest, StartsAndGrowsWithinTheRing) {
    TailRig rig(makeSettings(5, 0.0f), 3.0f);
    ParticleTail& tail = rig.tail;
    const ParticleTailSettings& settings = rig.settings;
    V at;
    run(tail, at, 10.0f, 1);
    EXPECT_EQ(3, tail.getCount());
    int most = 0;
    for (int i = 0; i < 400; ++i) {
        run(tail, at, 40.0f, 1);
        most = std::max(most, tail.getCount());
        ASSERT_LE(tail.getCount(), tail.getRingLength());
    }
    EXPECT_GT(most, settings.mMaxSegments);
    expectFiniteGeometry(tail);
}

TEST(ParticleTailTest, BodyColumnsRunNewestRightAndTheHeadShowsTheRest) {
    TailRig rig(makeSettings(50, 0.0f), 3.0f);
    ParticleTail& tail = rig.tail;
    V at;
    run(tail, at, 40.0f, 12);
    // A still update lays the columns without adding a segment.
    tail.update(0.1f, at);
    int count = tail.getCount();
    ASSERT_GT(count, 4);
    ASSERT_LT(count, tail.getRingLength());
    const ParticleTail::Segment& newestBody = tail.getSegment(tail.getHead() - 1);
    const ParticleTail::Segment& oldest = tail.getSegment(tail.getHead() - count + 1);
    EXPECT_FLOAT_EQ(56.0f, newestBody.u1);
    EXPECT_NEAR(0.0f, oldest.u0, 1e-3f);
    for (int k = 1; k < count - 1; ++k) {
        EXPECT_FLOAT_EQ(tail.getSegment(tail.getHead() - k).u0, tail.getSegment(tail.getHead() - k - 1).u1);
    }
    const ParticleTail::Segment& head = tail.getSegment(tail.getHead());
    EXPECT_FLOAT_EQ(56.0f, head.u0);
    EXPECT_FLOAT_EQ(64.0f, head.u1);
}

TEST(ParticleTailTest, FadeZeroKeepsLengthUntilOverTheSegmentLimit) {
    TailRig rig(makeSettings(50, 0.0f), 2.0f);
    ParticleTail& tail = rig.tail;
    const ParticleTailSettings& settings = rig.settings;
    V at;
    run(tail, at, 20.0f, 30);
    ASSERT_LE(tail.getCount(), settings.mMaxSegments);
    // The particle stops: after the head settles nothing shortens the ribbon.
    tail.update(0.1f, at);
    float body = tail.getBodyLength();
    int count = tail.getCount();
    for (int i = 0; i < 20; ++i) tail.update(0.1f, at);
    EXPECT_EQ(count, tail.getCount());
    EXPECT_FLOAT_EQ(body, tail.getBodyLength());
}

TEST(ParticleTailTest, FrozenStepKeepsTheTail) {
    TailRig rig(makeSettings(5, 100.0f), 2.0f);
    ParticleTail& tail = rig.tail;
    V at;
    run(tail, at, 40.0f, 20);
    int count = tail.getCount();
    ASSERT_GE(count, 2);
    for (float dt : {0.0f, -0.5f}) {
        tail.update(dt, at);
        EXPECT_EQ(count, tail.getCount()) << dt;
    }
    expectFiniteGeometry(tail);
    // A real step with fading shortens it.
    for (int i = 0; i < 20; ++i) tail.update(0.1f, at);
    EXPECT_LT(tail.getCount(), count);
}

TEST(ParticleTailTest, DegenerateSettingsStayFinite) {
    struct Case {
        const char* name;
        int ringLength;
        int headSize;
    };
    const Case cases[] = {{"zero head length", 12, 0}, {"ring length 0", 0, 4}, {"negative ring", -5, 4}};
    for (const Case& c : cases) {
        ParticleTailSettings settings = makeSettings(5, 1.0f);
        settings.ringLength = c.ringLength;
        settings.mHeadSize = c.headSize;
        settings.mMinDistSegments = 0.0f;
        ParticleTail tail;
        tail.setup(nullptr, &settings);
        tail.setWidth(2.0f);
        V at;
        run(tail, at, 30.0f, 50);
        EXPECT_GE(tail.getRingLength(), 1) << c.name;
        expectFiniteGeometry(tail);
        tail.reset();
        EXPECT_EQ(0, tail.getCount()) << c.name;
    }
}

}  // namespace
