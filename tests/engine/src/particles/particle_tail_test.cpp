#include <gtest/gtest.h>

#include <algorithm>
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

const ParticleTail::Segment& oldestOf(const ParticleTail& tail) {
    return tail.getSegment(tail.getHead() - tail.getCount() + 1);
}

// Where the ribbon ends in front of and behind a particle moving along +x.
float frontOf(const ParticleTail& tail) { return tail.getSegment(tail.getHead()).b.x; }
float rearOf(const ParticleTail& tail) { return oldestOf(tail).a.x; }

TEST(ParticleTailTest, AFadeOfLessThanAUnitAnUpdateShortensTheTailAtItsSpeed) {
    // 5 units a second in 0.1 s steps: half a unit an update, less than the length 1 the
    // restart's point-like oldest segment is framed with.
    TailRig rig(makeSettings(50, 5.0f), 2.0f);
    ParticleTail& tail = rig.tail;
    const float half = 0.5f * static_cast<float>(rig.settings.mHeadSize);
    V at;
    run(tail, at, 30.0f, 1);
    const float start = at.x;
    const int moving = 30;
    for (int i = 0; i < moving; ++i) {
        run(tail, at, 30.0f, 1);
        ASSERT_FLOAT_EQ(frontOf(tail), at.x + half) << "update " << i;
    }
    ASSERT_LT(tail.getCount(), tail.getRingLength());
    // Each update takes half a unit off the rear; where a segment goes, the next one's
    // start lies 0.1 behind its end.
    EXPECT_GT(rearOf(tail) - start, 0.4f * (moving - 2)) << "the rear follows at the fade speed";
    EXPECT_LE(rearOf(tail) - start, 0.5f * moving);
    // The particle stops: the rear closes in on it at the fade speed until the tail is gone.
    int updates = 0;
    float rear = rearOf(tail);
    const float front = frontOf(tail);
    while (tail.getCount() >= 2) {
        ASSERT_LT(++updates, 1000) << "the tail never faded";
        tail.update(0.1f, at);
        if (tail.getCount() < 2) break;
        ASSERT_FLOAT_EQ(frontOf(tail), front) << "update " << updates;
        ASSERT_NEAR(rearOf(tail) - rear, 0.45f, 0.05f + 1e-4f) << "update " << updates;
        rear = rearOf(tail);
    }
}

TEST(ParticleTailTest, OverTheSegmentLimitWithoutFadeTheTailKeepsReachingItsParticle) {
    // One unit an update: over the limit the tail shortens by 0.9 an update, less than
    // the length 1 of the restart's point-like oldest segment, and slower than new
    // segments come, so the ring fills.
    TailRig rig(makeSettings(3, 0.0f), 2.0f);
    ParticleTail& tail = rig.tail;
    const ParticleTailSettings& settings = rig.settings;
    const float half = 0.5f * static_cast<float>(settings.mHeadSize);
    const float segment = half + settings.mMinDistSegments + 1.0f;
    V at;
    run(tail, at, 10.0f, 1);
    int fullUpdates = 0;
    for (int i = 0; i < 300; ++i) {
        run(tail, at, 10.0f, 1);
        ASSERT_GE(tail.getCount(), 2) << "update " << i;
        ASSERT_LE(tail.getCount(), tail.getRingLength()) << "update " << i;
        if (tail.getCount() == tail.getRingLength()) ++fullUpdates;
        ASSERT_FLOAT_EQ(frontOf(tail), at.x + half) << "the ribbon fell behind its particle at update " << i;
    }
    EXPECT_GT(fullUpdates, 20) << "the ring never filled";
    EXPECT_LT(at.x - rearOf(tail), tail.getRingLength() * (segment + 1.0f)) << "the old end keeps up";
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
