// The trail ribbon: sampling at its interval, headings and edges across the direction of
// travel, the source frame spread over the segments, and the ribbon drawn on the
// offscreen device.
#include "drawing/trail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "drawing/animation.h"
#include "log_capture.h"
#include "render_system_fixture.h"
#include "drawing/sprite.h"
#include "sprite_fixture.h"

namespace {

using QN::Trail;
using V2 = QN::Vector2<float>;

void expectNear(const V2& got, const V2& expected, const char* what) {
    EXPECT_NEAR(got.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(got.y, expected.y, 1e-3) << what;
}

class TrailTest : public spritetest::SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        // A 64 x 8 frame starting at texel 16; the ribbon is twice 8 units wide.
        mSource.initWithTexture(nullptr);
        mSource.setFrameRect(QN::Rect(16, 0, 80, 8), 0, false);
        mSource.setSize(V2(64, 8));
    }
    // Samples each head in turn (one sampling update each) into trail.
    static void sample(Trail& trail, const std::vector<V2>& heads) {
        // An update of exactly one interval takes no sample, so 0.01 is added to get past it.
        // After N - 1 heads a trail of N points holds just those heads, with the last one twice.
        for (const V2& head : heads) {
            trail.setHead(head);
            trail.update(trail.getSampleInterval() + 0.01f);
        }
    }
    QN::Sprite mSource;
};

// A sample drops the oldest point, moves the rest down one place and puts the head in the last two
// places. Four points at x = 5 become 5, 5, 9, 9 and, after the next sample, 5, 9, 20, 20, so the
// newest segment has no length right after a sample.
TEST_F(TrailTest, SamplesOnlyWhenMoreThanTheIntervalHasPassed) {
    Trail trail(&mSource, nullptr, V2(5, 5), 1.0f, 4);
    ASSERT_EQ(trail.getPoints(), std::vector<V2>(4, V2(5, 5)));
    EXPECT_TRUE(trail.isCollapsed());
    trail.setHead(V2(9, 5));
    trail.update(0.25f);
    EXPECT_EQ(trail.getSampleInterval(), 0.25f);
    EXPECT_EQ(trail.getPoints().back(), V2(5, 5)) << "exactly one interval does not sample";
    trail.update(0.01f);
    EXPECT_EQ(trail.getPoints(), (std::vector<V2>{V2(5, 5), V2(5, 5), V2(9, 5), V2(9, 5)}));
    trail.setHead(V2(20, 5));
    trail.update(0.1f);
    EXPECT_EQ(trail.getPoints().back(), V2(9, 5)) << "the clock started again at the sample";
    // 0.1 and 0.2 make 0.3 since the last sample, so this update samples although neither step is
    // long enough alone.
    trail.update(0.2f);
    EXPECT_EQ(trail.getPoints(), (std::vector<V2>{V2(5, 5), V2(9, 5), V2(20, 5), V2(20, 5)}));
    EXPECT_FALSE(trail.isCollapsed());
}

// Binding must keep the start position as the head until the animation has frames. Were the head
// set to zero instead, the next sample would pull a segment from (100, 50) to the origin.
TEST_F(TrailTest, BeforeTheAnimationWritesTheHeadTheRibbonStaysAtItsStart) {
    QN::Animation animation;
    Trail trail(&mSource, nullptr, V2(100, 50), 1.0f, 4);
    trail.bindAnimation(animation);
    EXPECT_EQ(trail.getHead(), V2(100, 50));
    for (int i = 0; i < 3; ++i) trail.update(0.3f);
    EXPECT_EQ(trail.getPoints(), std::vector<V2>(4, V2(100, 50))) << "no point drawn to the origin";
    EXPECT_TRUE(trail.isCollapsed());
    // Once the animation moves the head the ribbon runs from the start to it.
    animation.addFrame(1.0f);
    animation.addFrame(0.0f);
    animation.getParameterValue<V2>("pos", 0) = V2(140, 50);
    animation.getParameterValue<V2>("pos", 1) = V2(140, 50);
    // A step of zero still writes the bound values. The trail has to be updated after it to sample
    // the new head.
    animation.update(0.0f);
    trail.update(0.3f);
    EXPECT_EQ(trail.getPoints(), (std::vector<V2>{V2(100, 50), V2(100, 50), V2(140, 50), V2(140, 50)}));
    // Travel is along +x, so the edges stand upright and their smallest x is that of the start,
    // 100.
    for (const Trail::Edge& e : trail.getEdges()) {
        EXPECT_GE(std::min(e.first.x, e.second.x), 100.0f - 1e-3f) << "an edge reaches back past the start";
    }
}

// U grows by the dt of the one update that samples, not by the time since the last sample: 20 x
// 0.2 = 4, where the whole 0.3 would give 6.
TEST_F(TrailTest, UGrowsWhileMovingOnSamplingUpdatesAndResetStartsOver) {
    Trail trail(&mSource, nullptr, V2(0, 0), 1.0f, 4);
    trail.setMoving(true);
    trail.update(0.1f);
    EXPECT_EQ(trail.getU(), 0.0f) << "no sample, no growth";
    trail.update(0.2f);
    EXPECT_FLOAT_EQ(trail.getU(), 4.0f) << "20 x the dt of the sampling update";
    sample(trail, {V2(30, 0), V2(60, 0)});
    trail.reset(V2(7, 7));
    EXPECT_EQ(trail.getU(), 0.0f);
    EXPECT_FALSE(trail.isMoving());
    EXPECT_TRUE(trail.isCollapsed());
    EXPECT_EQ(trail.getHead(), V2(7, 7));
    EXPECT_EQ(trail.getPoints(), std::vector<V2>(4, V2(7, 7)));
    for (const Trail::Edge& e : trail.getEdges()) EXPECT_EQ(e, Trail::Edge());
    // N - 1 quads, all of them of no size.
    EXPECT_EQ(trail.layoutSegments().size(), 3u);
}

// With a unit direction (dx, dy) the first edge point lies 8 x (-dy, dx) from its point, so +y,
// which is (0, 1), gives (-8, 0). Headings have the opposite sign to atan2(dy, dx), which is why
// +y has -90.
TEST_F(TrailTest, StraightTrailsHaveTheirEdgesSquareToTheDirectionOfTravel) {
    struct Case {
        const char* what;
        V2 step;
        float heading;
        V2 firstOffset;  // first edge point minus its point; the second is its negation
    };
    const Case cases[] = {
        {"+x", V2(10, 0), 0.0f, V2(0, 8)},
        {"+y", V2(0, 10), -90.0f, V2(-8, 0)},
        {"-x", V2(-10, 0), 180.0f, V2(0, -8)},
        {"-y", V2(0, -10), 90.0f, V2(8, 0)},
    };
    for (const Case& c : cases) {
        Trail trail(&mSource, nullptr, V2(100, 100), 1.0f, 5);
        std::vector<V2> heads;
        for (int i = 1; i <= 6; ++i) heads.push_back(V2(100, 100) + c.step * static_cast<float>(i));
        sample(trail, heads);
        const std::vector<V2>& points = trail.getPoints();
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(trail.getHeadings()[i], c.heading, 1e-3) << c.what << " point " << i;
            expectNear(trail.getEdges()[i].first - points[i], c.firstOffset, c.what);
            expectNear(trail.getEdges()[i].second - points[i], -c.firstOffset, c.what);
        }
    }
}

// Apart from the end, a point looks towards the next one: the corner at index 2 already has the
// -90 of the leg along +y, while its edge uses both legs.
TEST_F(TrailTest, ACornerTakesTheBisectorAndHeadingsAccumulate) {
    Trail trail(&mSource, nullptr, V2(0, 0), 1.0f, 6);
    sample(trail, {V2(0, 0), V2(10, 0), V2(20, 0), V2(20, 10), V2(20, 20)});
    ASSERT_EQ(trail.getPoints(), (std::vector<V2>{V2(0, 0), V2(10, 0), V2(20, 0), V2(20, 10), V2(20, 20), V2(20, 20)}));
    // The last two points coincide, so the end looks along the whole trail's chord (the
    // arc cosine near 1 is good to a few hundredths of a degree).
    const float expected[] = {0, 0, -90, -90, -45, -45};
    for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(trail.getHeadings()[i], expected[i], 0.05) << i;
    // At the corner the sides stand on the bisector of the two segments.
    const float d = 8.0f / std::sqrt(2.0f);
    // The mean of the directions (1, 0) and (0, 1), turned by a quarter, is (-1, 1) / sqrt(2);
    // times 8 that is about (-5.66, 5.66). The edge stays 8 from the corner and is not stretched
    // to keep the full width around the bend.
    expectNear(trail.getEdges()[2].first, V2(20 - d, d), "corner");
    expectNear(trail.getEdges()[2].second, V2(20 + d, -d), "corner");
}

// With no chord there is no direction to take, so the heading must fall back to 0 and not become
// NaN from a division by a zero length.
TEST_F(TrailTest, CoincidingPointsFoldTheRibbonToNothing) {
    Trail trail(&mSource, nullptr, V2(3, 4), 1.0f, 4);
    sample(trail, {V2(3, 4), V2(3, 4)});
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(trail.getHeadings()[i], 0.0f);
        EXPECT_EQ(trail.getEdges()[i], trail.getEdges()[0]) << "every quad has no area";
    }
}

// Each segment gets a share of the frame's width in step with its length. The whole frame has 64
// texels for 100 units, or 0.64 per unit, so the first segment of 10 units ends at 16 + 6.4 =
// 22.4. A U of 14 leaves 50 texels, and the same segment ends at 21.
TEST_F(TrailTest, TheSourceFrameIsSpreadOverTheSegmentsByLength) {
    struct Case {
        const char* what;
        float u;
        std::vector<float> bounds;  // u0 of each segment, then u1 of the last
    };
    // Segments of 10, 20, 30, 40 and 0 units over a frame from texel 16 to 80.
    const Case cases[] = {
        {"whole frame", 0.0f, {16, 22.4f, 35.2f, 54.4f, 80, 80}},
        {"right end trimmed by 14", 14.0f, {16, 21, 31, 46, 66, 66}},
        {"trimmed to nothing", 64.0f, {16, 16, 16, 16, 16, 16}},
        {"trimmed past the frame", 100.0f, {16, 16, 16, 16, 16, 16}},
    };
    for (const Case& c : cases) {
        Trail trail(&mSource, nullptr, V2(0, 0), 1.0f, 6);
        sample(trail, {V2(0, 0), V2(10, 0), V2(30, 0), V2(60, 0), V2(100, 0)});
        // The width that is left stops at zero, so a U of 100 gives empty rectangles at texel 16
        // and not mirrored ones.
        trail.setU(c.u);
        const std::vector<QN::Rect>& frames = trail.layoutSegments();
        ASSERT_EQ(frames.size(), 5u);
        for (size_t p = 0; p < frames.size(); ++p) {
            EXPECT_NEAR(frames[p].left, c.bounds[p], 1e-3) << c.what << " segment " << p;
            EXPECT_NEAR(frames[p].right, c.bounds[p + 1], 1e-3) << c.what << " segment " << p;
            EXPECT_EQ(frames[p].top, 0.0f);
            EXPECT_EQ(frames[p].bottom, 8.0f);
        }
    }
}

// The first frame lasts 1.0, so time 0.5 is halfway between the two keys: pos gives (20, 10) and u
// gives 5.
TEST_F(TrailTest, AnimationMovesTheHeadAndTrimsTheTexture) {
    QN::Animation animation;
    Trail trail(&mSource, nullptr, V2(0, 0), 1.0f, 4);
    trail.bindAnimation(animation);
    animation.addFrame(1.0f);
    animation.addFrame(0.0f);
    animation.getParameterValue<V2>("pos", 0) = V2(0, 0);
    animation.getParameterValue<V2>("pos", 1) = V2(40, 20);
    animation.getParameterValue<float>("u", 0) = 0.0f;
    animation.getParameterValue<float>("u", 1) = 10.0f;
    animation.setTime(0.5f);
    animation.update(0.0f);
    expectNear(trail.getHead(), V2(20, 10), "head");
    EXPECT_NEAR(trail.getU(), 5.0f, 1e-4);
}

// A ribbon needs two points for its one segment, so smaller counts are raised to 2, negative ones
// too.
TEST_F(TrailTest, FewerThanTwoPointsAndSpritesOfSeveralCellsAreNotTaken) {
    for (int count : {1, 0, -3}) {
        Trail trail(&mSource, &mSource, V2(1, 1), 1.0f, count);
        EXPECT_EQ(trail.getPointCount(), 2) << count;
        EXPECT_EQ(trail.getPoints().size(), 2u) << count;
        trail.update(1.0f);
        EXPECT_EQ(trail.layoutSegments().size(), 1u) << count;
    }
    // Must exist before the trail is built, as the warnings come from there. Both arguments are
    // the same unset sprite, hence two of them.
    LogCapture log;
    QN::Sprite unset;  // no cells at all
    Trail trail(&unset, &unset, V2(0, 0), 1.0f, 4);
    EXPECT_EQ(trail.getDrawingSprite(), nullptr);
    EXPECT_EQ(trail.getSourceFrame().right, 0.0f) << "no frame taken from a refused source";
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0], "WARNING: Trail refuses a source sprite of 0 x 0 cells");
    trail.render();  // draws nothing, and does not reach the render system
}

class TrailRenderTest : public rendertest::FrameRenderFixture {
protected:
    void makeTextures() override { mTexture = makeTexture(2, 1, {0xFFFF0000u, 0xFF00FF00u}); }
    QN::Texture* mTexture = nullptr;
};

// The points end up at x = 2, 5, 8, 11, 14, 14 and the ribbon covers y from 6 to 10. Its 12 units
// share 2 texels, so the colour changes at x = 8; a trim of 1 leaves the red texel for the whole
// length.
TEST_F(TrailRenderTest, RibbonStretchesTheFrameFromOldestToNewest) {
    QN::Sprite source;
    source.initWithTexture(mTexture);
    source.setSize(V2(2, 2));  // half width 2
    QN::Sprite drawing;
    drawing.initWithTexture(mTexture);
    for (float trim : {0.0f, 1.0f}) {
        SCOPED_TRACE(trim);
        Trail trail(&source, &drawing, V2(2, 8), 1.0f, 6);
        for (float x : {2.0f, 5.0f, 8.0f, 11.0f, 14.0f}) {
            trail.setHead(V2(x, 8));
            trail.update(0.3f);
        }
        trail.setU(trim);
        // Wipes the pass before, whose pixels could otherwise stand in for ones this pass failed
        // to draw.
        mRender->clear(0, 0, 0, 0);
        trail.render();
        mRender->flush();
        const uint32_t red = 0xFF0000u, green = 0x00FF00u;
        // The older half shows the left texel; without a trim the newer half the right one.
        EXPECT_EQ(pixel(3, 7), red);
        EXPECT_EQ(pixel(7, 9), red);
        EXPECT_EQ(pixel(12, 7), trim == 0.0f ? green : red);
        EXPECT_EQ(pixel(9, 9), trim == 0.0f ? green : red);
        EXPECT_EQ(pixel(8, 4), 0u) << "outside the ribbon's width";
        EXPECT_EQ(pixel(8, 11), 0u);
        EXPECT_EQ(pixel(15, 8), 0u) << "past the head";
    }
}

}  // namespace
