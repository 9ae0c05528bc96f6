/*
 * Drives an animation by hand and checks what it writes into plain variables. A variable is bound
 * to a named track, key frames give the tracks their keys, the keys are filled through references,
 * and advance then mixes the two keys around the clock and writes the result to the bound
 * variables. setTime alone moves the clock, so the tests follow it with advance(0) when they want
 * new values. AllTracks packs this order into one object for most of the mixing and clock tests.
 * The last tests expect the process to stop with a given message and line.
 */
#include "scene/scene_node_animation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "fatal_test.h"
#include "data_readers/lua_data_file.h"
#include "xml_test_files.h"

namespace {

using SG::SceneNodeAnimation;
using V2 = QN::Vector2<float>;

// Allows for rounding in the float mixing. Integers, packed colours and flags are compared
// exactly, since truncation is part of what is checked there.
constexpr float kEps = 1e-4f;

// One track of every value type over key frames 0 and 24 (one second at 24 fps).
struct AllTracks {
    // Tracks are bound before the key frames are added, so both key frames give each track a key,
    // and set can then fill keys 0 and 1. The animation keeps the addresses of the members, so an
    // AllTracks object must not be copied or moved.
    AllTracks() : animation(true) {
        animation.bindParameter<float>("f", &f);
        animation.bindParameter<V2>("v", &v);
        animation.bindParameter<QN::Color>("c", &c);
        animation.bindParameter<int32_t>("i", &i);
        animation.bindParameter<bool>("b", &b);
        // The false turns mixing off for this track: it stays at the earlier key's value until the
        // next key is reached.
        animation.bindParameter<float>("step", &step, false);
        animation.addKeyFrame(0, false);
        animation.addKeyFrame(24, false);
        set(0, 0.0f, V2(0, 0), QN::Color(0, 0, 0, 0), 0, false);
        set(1, 10.0f, V2(10, 20), QN::Color(255, 255, 255, 255), 10, true);
    }
    // The key is an index into the sorted key frames, not a frame number, so key 1 is frame 24. An
    // index without a key is fatal, as the death tests show.
    void set(int key, float fv, V2 vv, QN::Color cv, int32_t iv, bool bv) {
        animation.getParameterValue<float>("f", key) = fv;
        animation.getParameterValue<V2>("v", key) = vv;
        animation.getParameterValue<QN::Color>("c", key) = cv;
        animation.getParameterValue<int32_t>("i", key) = iv;
        animation.getParameterValue<bool>("b", key) = bv;
        animation.getParameterValue<float>("step", key) = fv;
    }
    // Moves the clock and then evaluates without moving it further. Both calls are needed, since
    // setTime by itself does not write to the bound variables.
    void at(float time) {
        animation.setTime(time);
        animation.advance(0.0f);
    }

    // The start values of the fields below are ones the tracks do not produce in these tests,
    // apart from the bool, so a field that was not written stands out. They are set before the
    // constructor body runs and so cannot overwrite an animated value.
    SceneNodeAnimation animation;
    float f = -1;
    V2 v{-1, -1};
    QN::Color c{1, 2, 3, 4};
    int32_t i = -1;
    bool b = false;
    float step = -1;
};

// The two keys are one second apart, so a time up to 1 is also the mixing factor. Floats mix
// directly, integers are truncated, colours first turn the factor into a whole number up to 255,
// and a bool takes the end value as soon as the factor is above 0.
TEST(SceneNodeAnimation, EveryValueTypeMixesItsOwnWay) {
    struct Case {
        float time;
        float f;
        V2 v;
        uint8_t channel;
        int32_t i;
        bool b;
        float step;
    };
    // At 0.25 the int is 2.5 cut to 2, and the colour factor is 63.75 cut to 63. At 0.33 they are
    // 3.3 cut to 3 and 84.15 cut to 84. The step track stays at 0 in both.
    const Case cases[] = {
        {0.0f, 0.0f, V2(0, 0), 0, 0, false, 0.0f},
        {0.5f, 5.0f, V2(5, 10), 127, 5, true, 0.0f},  // K(0.5) = 127, 255 * 127 / 255
        {0.25f, 2.5f, V2(2.5f, 5), 63, 2, true, 0.0f},
        {0.33f, 3.3f, V2(3.3f, 6.6f), 84, 3, true, 0.0f},
        {0.01f, 0.1f, V2(0.1f, 0.2f), 2, 0, true, 0.0f},  // any t > 0 makes the bool true
        {1.0f, 10.0f, V2(10, 20), 255, 10, true, 10.0f},
        {3.0f, 10.0f, V2(10, 20), 255, 10, true, 10.0f},  // held at the last key
    };
    for (const Case& k : cases) {
        // A fresh object for each case, so a value written at an earlier time cannot pass for the
        // current one.
        AllTracks t;
        t.at(k.time);
        EXPECT_NEAR(t.f, k.f, kEps) << k.time;
        EXPECT_NEAR(t.v.x, k.v.x, kEps) << k.time;
        EXPECT_NEAR(t.v.y, k.v.y, kEps) << k.time;
        EXPECT_EQ(t.c.argb, QN::Color(k.channel, k.channel, k.channel, k.channel).argb) << k.time;
        EXPECT_EQ(t.i, k.i) << k.time;
        EXPECT_EQ(t.b, k.b) << k.time;
        EXPECT_EQ(t.step, k.step) << k.time;
    }
}

TEST(SceneNodeAnimation, BezierUsesTheStartKeysCoefficientAndBothHandles) {
    AllTracks t;
    t.animation.getParameterSmooth("f", 0) = true;
    t.animation.getParameterSmooth("f", 1) = true;
    t.at(0.5f);
    // With zero tangents the points are 0, 0, 10 and 10, so the middle is 3.75 + 1.25 = 5.
    // Straight mixing gives the same number there.
    EXPECT_NEAR(t.f, 5.0f, kEps) << "zero tangents give the plain cubic";

    t.animation.getParameterTangent("f", 0) = 3.0f;  // w1 = 1 at t = 0.5, coefficient 0.5
    // Smoothing is now off at the end key, and the curve is still used: the start key's flag
    // decides for the whole segment.
    t.animation.getParameterSmooth("f", 1) = false;
    t.at(0.5f);
    // 0.125 * 0 + 0.375 * 3 + 0.375 * 10 + 0.125 * 10
    EXPECT_NEAR(t.f, 6.125f, kEps);

    // The tangent is still 3, but its weight drops to 0.5, so the second point moves from 3 to 1.5
    // and the result from 6.125 to 5.5625. The end key's coefficient of 0.9 leaves no mark on
    // that.
    t.animation.getParameterCoefficient("f", 0) = 0.0f;  // w1 = 1 - |1 - 0.5| = 0.5
    t.animation.getParameterCoefficient("f", 1) = 0.9f;  // the end key's is not used
    t.at(0.5f);
    EXPECT_NEAR(t.f, 0.375f * 1.5f + 0.375f * 10 + 0.125f * 10, kEps);
}

TEST(SceneNodeAnimation, BezierOfIntColourAndBoolUsesTheirOwnArithmetic) {
    AllTracks t;
    SceneNodeAnimation& a = t.animation;
    // findTrack returns the common base of the tracks, so the value type has to be found by
    // casting. For a given track one of the four casts succeeds and the others give null.
    auto smoothStart = [&a](const char* name) {
        auto* track = a.findTrack(name);
        if (auto* i = dynamic_cast<SceneNodeAnimation::Container<int32_t>*>(track)) i->getKey(0).smooth = true;
        if (auto* c = dynamic_cast<SceneNodeAnimation::Container<QN::Color>*>(track)) c->getKey(0).smooth = true;
        if (auto* b = dynamic_cast<SceneNodeAnimation::Container<bool>*>(track)) b->getKey(0).smooth = true;
        if (auto* v = dynamic_cast<SceneNodeAnimation::Container<V2>*>(track)) v->getKey(0).smooth = true;
    };
    // Smoothing is set on the start keys only, which is enough to put these four segments on the
    // curve.
    for (const char* name : {"i", "c", "b", "v"}) smoothStart(name);
    // The type in each cast must be the one AllTracks bound under that name; a different one makes
    // the cast null.
    dynamic_cast<SceneNodeAnimation::Container<int32_t>*>(a.findTrack("i"))->getKey(0).tangent = 4;
    // The one-number constructor sets the four channels alike. In the sum checked below, each
    // product is truncated on its own, which gives 149; the same sum in floats would be 151.5.
    dynamic_cast<SceneNodeAnimation::Container<QN::Color>*>(a.findTrack("c"))->getKey(0).tangent = QN::Color(64);
    dynamic_cast<SceneNodeAnimation::Container<bool>*>(a.findTrack("b"))->getKey(0).tangent = true;
    dynamic_cast<SceneNodeAnimation::Container<V2>*>(a.findTrack("v"))->getKey(0).tangent = V2(3, 0);
    t.at(0.5f);
    // Weights 0.125, 0.375, 0.375, 0.125 over 0, 0 + 4, 10, 10: 6.5, truncated.
    EXPECT_EQ(t.i, 6);
    // Channels: 64 * K(0.375) + 255 * K(0.375) + 255 * K(0.125) = 23 + 95 + 31.
    EXPECT_EQ(t.c.argb, QN::Color(149).argb);
    EXPECT_TRUE(t.b);
    EXPECT_NEAR(t.v.x, 0.375f * 3 + 0.375f * 10 + 0.125f * 10, kEps);
    // The y part of the tangent is 0, so the points are 0, 0, 20 and 20 and the result is 7.5 +
    // 2.5 = 10. The tangent of one component does not leak into the other.
    EXPECT_NEAR(t.v.y, 10.0f, kEps);
    // At the start of the segment the first weight is 1 and the rest are 0, so the tangents have
    // no effect and the start key comes out exactly.
    t.at(0.0f);
    EXPECT_EQ(t.i, 0);
    EXPECT_EQ(t.c.argb, 0u);
    EXPECT_FALSE(t.b);
}

TEST(SceneNodeAnimation, ClockLoopsHoldsAndIgnoresAdvanceWithoutKeys) {
    // Without key frames the duration is 0. setTime is still obeyed, but advance leaves the clock
    // where it is.
    SceneNodeAnimation empty(true);
    empty.setTime(0.5f);
    empty.advance(1.0f);
    EXPECT_EQ(empty.getTime(), 0.5f);
    EXPECT_EQ(empty.getDuration(), 0.0f);

    // Without looping the clock runs on past the last key while the values stay at that key. The
    // current key frame is then the last key's frame number, 24, although 2 seconds would be frame
    // 48.
    AllTracks held;
    held.animation.advance(2.0f);
    EXPECT_FLOAT_EQ(held.animation.getTime(), 2.0f);
    EXPECT_EQ(held.f, 10.0f);
    EXPECT_EQ(held.animation.getCurrentKeyFrame(), 24u);

    AllTracks looped;
    looped.animation.setLooped(true);
    // Whole durations are taken off the time, so landing exactly on the end goes back to 0 and
    // shows the first key, not the last.
    looped.animation.advance(2.0f);  // 2.0 - 2 * 1.0
    EXPECT_FLOAT_EQ(looped.animation.getTime(), 0.0f);
    EXPECT_EQ(looped.f, 0.0f);
    looped.animation.advance(1.25f);
    EXPECT_NEAR(looped.animation.getTime(), 0.25f, kEps);
    EXPECT_NEAR(looped.f, 2.5f, kEps);

    // A negative time is clamped to 0 here, looped or not, whereas a negative advance on a looped
    // clock wraps, as the next test shows.
    looped.animation.setTime(-1.0f);
    EXPECT_EQ(looped.animation.getTime(), 0.0f);

    AllTracks halted;
    // halt stops the clock but not the evaluation: f goes from its start value of -1 to 0, the
    // value of the first key.
    halted.animation.halt();
    halted.animation.advance(0.5f);
    EXPECT_EQ(halted.animation.getTime(), 0.0f);
    EXPECT_EQ(halted.f, 0.0f) << "a halted clock still evaluates";
}

TEST(SceneNodeAnimation, ReversePlayWrapsWhenLoopedAndRestsAtZeroOtherwise) {
    AllTracks looped;
    looped.animation.setLooped(true);
    looped.animation.setTime(0.25f);
    looped.animation.advance(-0.5f);
    EXPECT_NEAR(looped.animation.getTime(), 0.75f, kEps);
    EXPECT_NEAR(looped.f, 7.5f, kEps);
    // More than one duration has to be added here: -1.75 + 2 = 0.25. A single correction would
    // leave the clock at -0.75.
    looped.animation.advance(-2.5f);  // 0.75 - 2.5 = -1.75 -> 0.25
    EXPECT_NEAR(looped.animation.getTime(), 0.25f, kEps);

    AllTracks once;
    once.animation.setTime(0.25f);
    once.animation.advance(-0.5f);
    EXPECT_EQ(once.animation.getTime(), 0.0f);
    EXPECT_EQ(once.f, 0.0f);
}

// The sub-animation supplies a number that multiplies the mixing factor of the main tracks. Its
// single key at frame 0 holds for the whole length, and evaluating the main animation is enough to
// evaluate it too.
TEST(SceneNodeAnimation, LerpSubAnimationScalesTheFactor) {
    AllTracks t;
    SceneNodeAnimation* lerp = t.animation.getLerpAnimation();
    ASSERT_NE(lerp, nullptr);
    lerp->addKeyFrame(0, false);
    lerp->getParameterValue<float>("mLerpCoeff", 0) = 0.5f;
    t.at(0.5f);
    // The factor is 0.5 * 0.5 = 0.25, so f is 2.5 instead of 5.
    EXPECT_NEAR(t.f, 2.5f, kEps);
    EXPECT_NEAR(t.animation.getLerpCoefficient(), 0.5f, kEps);
    // The limit applies to the product: 0.5 * 4 = 2 is cut to 1, which gives the end value 10.
    // Cutting the coefficient itself to 1 would give 5.
    lerp->getParameterValue<float>("mLerpCoeff", 0) = 4.0f;  // clamped to 1
    t.at(0.5f);
    EXPECT_NEAR(t.f, 10.0f, kEps);
    EXPECT_TRUE(lerp->getTrack(0)->getLerp());
}

// One track can write to several variables of its type. Removing one must leave the others bound
// and the keys untouched.
TEST(SceneNodeAnimation, UnboundTargetsAreNoLongerWritten) {
    SceneNodeAnimation a(false);
    float first = -1, second = -1;
    a.bindParameter<float>("x", &first);
    a.bindParameter<float>("x", &second);
    // Binds an address that is already bound. A single unbind later has to be enough to stop the
    // writes to it, so the target count is 1 afterwards.
    a.bindParameter<float>("x", &first);
    a.addKeyFrame(0, false);
    a.getParameterValue<float>("x", 0) = 7;
    a.unbindParameter<float>("x", &first);
    // Unbinding from an unknown name is ignored, unlike unbinding with the wrong type, which is
    // fatal.
    a.unbindParameter<float>("missing", &first);
    auto* track = dynamic_cast<SceneNodeAnimation::Container<float>*>(a.findTrack("x"));
    EXPECT_EQ(track->getTargetCount(), 1u);
    a.advance(0.0f);
    EXPECT_EQ(first, -1.0f);
    EXPECT_EQ(second, 7.0f);
}

// Frames arrive out of order and end up sorted, and a frame that is already there is refused
// without adding a key to the track. Indices below refer to the sorted order.
TEST(SceneNodeAnimation, KeyIndexAndSegments) {
    SceneNodeAnimation a(false);
    float x = 0;
    a.bindParameter<float>("x", &x);
    for (int frame : {12, 0, 36}) a.addKeyFrame(frame, false);
    EXPECT_FALSE(a.addKeyFrame(12, false));
    ASSERT_EQ(a.getKeyFrameCount(), 3u);
    EXPECT_EQ(a.getKeyFrames(), (std::vector<uint32_t>{0, 12, 36}));
    EXPECT_EQ(a.getTrack(0)->getKeyCount(), 3u);
    // From frame 0 to 12 at 24 frames a second is 0.5 s, and from 12 to 36 is 1 s. The last key
    // starts no segment, so it and an index past the end both give 0.
    EXPECT_FLOAT_EQ(a.segmentDuration(0), 0.5f);
    EXPECT_FLOAT_EQ(a.segmentDuration(1), 1.0f);
    EXPECT_EQ(a.segmentDuration(2), 0.0f);
    EXPECT_EQ(a.segmentDuration(7), 0.0f);
    struct Case {
        float time;
        int index;
    };
    // A key counts from its exact time on: 0.5 s is frame 12 and gives index 1. After the last
    // key, at 1.5 s, the index stays at 2.
    for (const Case& c : {Case{0.0f, 0}, Case{0.49f, 0}, Case{0.5f, 1}, Case{1.6f, 2}, Case{9.0f, 2}}) {
        a.setTime(c.time);
        EXPECT_EQ(a.keyIndexAtTime(), c.index) << c.time;
    }
    // A start value that is not one of the frames, so the check for 12 proves that the call has
    // written it.
    unsigned frame = 99;
    EXPECT_TRUE(a.getKeyFrame(1, &frame));
    EXPECT_EQ(frame, 12u);
    EXPECT_FALSE(a.getKeyFrame(3, &frame));
    int index = -1;
    EXPECT_TRUE(a.findKeyFrame(36, &index));
    EXPECT_EQ(index, 2);
    // Removing a key frame also removes the key at that index from the track; otherwise the two
    // lists would no longer line up.
    a.removeKeyFrameAt(0);
    EXPECT_EQ(a.getKeyFrames(), (std::vector<uint32_t>{12, 36}));
    EXPECT_EQ(a.getTrack(0)->getKeyCount(), 2u);
    a.setTime(0.1f);
    // The first key is now at frame 12, or 0.5 s. A time before it has no key to start from, and
    // -1 says so.
    EXPECT_EQ(a.keyIndexAtTime(), -1);
}

// Moving to a taken frame goes on to the next free one, and the key being moved does not count as
// taken. So 5 to 4 finds 4 occupied and lands on 5 again, yet still reports a move, while 4 to 5
// lands on 6.
TEST(SceneNodeAnimation, MovingAKeyFrameSkipsTakenFramesButNotItself) {
    struct Case {
        int from, to;
        bool moved;
        std::vector<uint32_t> frames;
        int landsAt;
    };
    const Case cases[] = {
        {5, 4, true, {0, 4, 5}, 5},  // 4 is taken, 5 is the key itself
        {4, 5, true, {0, 5, 6}, 6},  // 5 is taken by another key
        {0, 9, true, {4, 5, 9}, 9},
        {5, 5, false, {0, 4, 5}, 5},
        {7, 8, false, {0, 4, 5}, -1},
    };
    for (const Case& c : cases) {
        SceneNodeAnimation a(false);
        float x = 0;
        a.bindParameter<float>("x", &x);
        for (int frame : {0, 4, 5}) {
            a.addKeyFrame(frame, false);
            // The index is looked up after the frame is added, because getParameterValue takes a
            // position in the sorted list and not a frame number.
            int index = 0;
            a.findKeyFrame(frame, &index);
            a.getParameterValue<float>("x", index) = frame * 10.0f;
        }
        EXPECT_EQ(a.moveKeyFrame(c.from, c.to), c.moved) << c.from << "->" << c.to;
        EXPECT_EQ(a.getKeyFrames(), c.frames) << c.from << "->" << c.to;
        // This case asks for a frame that has no key, so there is no value to follow.
        if (c.landsAt < 0) continue;
        a.setTime(static_cast<float>(c.landsAt) / 24.0f);
        a.advance(0.0f);
        // Values are ten times the original frame, so they show which key it is. After 4 to 5,
        // frame 6 must hold 40: the track's keys have to be reordered together with the frame
        // list.
        EXPECT_FLOAT_EQ(x, c.from * 10.0f) << "the moved key's value is at frame " << c.landsAt;
    }
}

TEST(SceneNodeAnimation, NewKeysCarryTheLastValueAndCloneIsDeep) {
    AllTracks t;
    // A key added after the end copies the value of the key before it, so the tracks hold still
    // from frame 24 to 48 until someone changes it. Its coefficient is 0.5.
    t.animation.addKeyFrame(48, false);
    EXPECT_EQ(t.animation.getParameterValue<float>("f", 2), 10.0f);
    EXPECT_EQ(t.animation.getParameterValue<QN::Color>("c", 2).argb, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(t.animation.getParameterCoefficient("f", 2), 0.5f);

    t.animation.getLerpAnimation()->addKeyFrame(0, false);
    t.animation.getLerpAnimation()->getParameterValue<float>("mLerpCoeff", 0) = 0.5f;
    t.at(0.5f);
    // The caller owns the copy. It takes over the clock, the keys and the lerp sub-animation, and
    // the checks below change one side and read the other.
    std::unique_ptr<SceneNodeAnimation> copy(t.animation.clone());
    EXPECT_EQ(copy->getTime(), 0.5f);
    EXPECT_EQ(copy->getKeyFrames(), t.animation.getKeyFrames());
    float g = -1;
    // Finds the copied track of that name and adds a target to it, so the keys that came with the
    // copy are kept.
    copy->bindParameter<float>("f", &g);
    copy->getParameterValue<float>("f", 1) = 20.0f;  // the source keeps its own keys
    copy->setTime(0.5f);
    copy->advance(0.0f);
    // The end value is 20 in the copy and the factor is 0.5 * 0.5, which gives 5. If the lerp
    // coefficient were written to the source instead, the copy would miss the halving.
    EXPECT_NEAR(g, 5.0f, kEps) << "the copied lerp track is bound to the copy";
    EXPECT_NEAR(copy->getLerpCoefficient(), 0.5f, kEps);
    t.at(0.5f);
    EXPECT_NEAR(t.f, 2.5f, kEps);
    EXPECT_EQ(t.animation.getParameterValue<float>("f", 1), 10.0f);
}

// Keys can also be read from Lua tables, with fields named after the tracks. A field missing from
// the first table switches its track off for good: late appears in K1, but its track stays without
// keys and its variable is not written.
TEST(SceneNodeAnimation, KeysLoadFromLuaAndAMissingFirstKeyDisablesTheTrack) {
    xmltest::XmlEnvironment env;
    env.addFile("keys_lua",
                "K0 = { x = 1.5, c = { 10, 20, 30, 40 }, v = { 3, 4 }, i = 7, b = 1 }\n"
                "K1 = { x = 2.5, c = { 1, 2, 3, 4 }, v = { 5, 6 }, i = 8, b = 0, late = 1 }\n");
    SceneNodeAnimation a(false);
    float x = 0, late = 0;
    V2 v;
    QN::Color c;
    int32_t i = 0;
    bool b = false;
    a.bindParameter<float>("x", &x);
    a.bindParameter<V2>("v", &v);
    a.bindParameter<QN::Color>("c", &c);
    a.bindParameter<int32_t>("i", &i);
    a.bindParameter<bool>("b", &b);
    a.bindParameter<float>("late", &late);
    QN::LuaScript script;
    ASSERT_TRUE(script.load("keys_lua", "default"));
    const char* tables[] = {"K0", "K1"};
    for (int k = 0; k < 2; ++k) {
        // loadKey reads its field from the table that is open at the moment, so each table has to
        // be opened before the tracks read from it and closed before the next.
        ASSERT_TRUE(script.openTable(tables[k]));
        for (size_t n = 0; n < a.getTrackCount(); ++n) a.getTrack(n)->loadKey(script, k * 24);
        script.closeTable();
    }
    auto* lateTrack = dynamic_cast<SceneNodeAnimation::Container<float>*>(a.findTrack("late"));
    ASSERT_NE(lateTrack, nullptr);
    EXPECT_FALSE(lateTrack->isValid());
    EXPECT_EQ(lateTrack->getKeyCount(), 0u);
    auto* xTrack = dynamic_cast<SceneNodeAnimation::Container<float>*>(a.findTrack("x"));
    ASSERT_EQ(xTrack->getKeyCount(), 2u);
    EXPECT_EQ(xTrack->getKeys()[1].frame, 24u);
    // loadKey was called on the tracks themselves, so the animation's own list of key frames is
    // still empty. It is filled here, and the clock needs it to find a segment.
    for (int frame : {0, 24}) a.addKeyFrame(frame, true);  // the keys are already there
    // Brings the tracks back to the two loaded keys if adding the frames has given them more, so
    // that key indices and the frame list agree.
    for (size_t n = 0; n < a.getTrackCount(); ++n) {
        while (a.getTrack(n)->getKeyCount() > 2) a.getTrack(n)->removeKey(2);
    }
    a.setTime(0.0f);
    a.advance(0.0f);
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(v, V2(3, 4));
    EXPECT_EQ(c.argb, QN::Color(10, 20, 30, 40).argb);
    EXPECT_EQ(i, 7);
    EXPECT_TRUE(b);
    a.setTime(1.0f);
    a.advance(0.0f);
    EXPECT_EQ(x, 2.5f);
    EXPECT_EQ(i, 8);
    EXPECT_FALSE(b);
    EXPECT_EQ(late, 0.0f);
}

// ---------------------------------------------------------------------------------------
// Fatal errors, each with its line

void expectFatal(void (*body)(), const std::string& pattern) {
    // The body is a plain function pointer, so it cannot carry local state. Each one builds what
    // it needs itself.
    QN_EXPECT_FATAL(
        {
            body();
        },
        pattern);
}

std::string fatalText(const std::string& description, int line) {
    // The dot does not match a line break in each regex dialect, so the gaps are written as "dot
    // or newline". The description goes in unescaped and must not contain characters with a
    // meaning in a pattern.
    return description + "(.|\n)*File:\n  scene_node_animation(.|\n)*Line:\n  " + std::to_string(line);
}

TEST(SceneNodeAnimationDeathTest, FatalTextsAndLines) {
    struct Case {
        void (*body)();
        std::string description;
        // The line in the animation source where the error is raised. It is part of the expected
        // text, so moving code there means changing these numbers as well.
        int line;
    };
    // Static because a lambda that captures nothing can still use them, and only such a lambda
    // converts to the function pointer in Case.
    static float sink = 0;
    static V2 vsink;
    const Case cases[] = {
        {[] {
             SceneNodeAnimation a(false);
             a.bindParameter<float>("posX", &sink);
             a.bindParameter<V2>("posX", &vsink);
         },
         "Bad type specified", 537},
        {[] {
             SceneNodeAnimation a(false);
             a.bindParameter<float>("posX", &sink);
             a.unbindParameter<V2>("posX", &vsink);
         },
         "Bad type specified", 559},
        {[] {
             // One key frame makes 0 the only valid index, so 1 is the first one past the end.
             SceneNodeAnimation a(false);
             a.bindParameter<float>("x", &sink);
             a.addKeyFrame(0, false);
             a.getParameterValue<float>("x", 1);
         },
         "Bad frameIndex specified", 585},
        {[] {
             SceneNodeAnimation a(false);
             a.getParameterValue<float>("x", 0);
         },
         "Failed to find parameter with specified name", 590},
        {[] {
             // The track exists but has no keys, so even index 0 is out of range. With an unknown
             // name, as in the next case, the message is about the name instead.
             SceneNodeAnimation a(false);
             a.bindParameter<float>("x", &sink);
             a.getParameterTangent("x", 0);
         },
         "Bad frameIndex specified", 623},
        {[] {
             SceneNodeAnimation a(false);
             a.getParameterTangent("x", 0);
         },
         "Failed to find parameter with specified name", 628},
        {[] {
             SceneNodeAnimation a(false);
             a.bindParameter<float>("x", &sink);
             a.getParameterCoefficient("x", -1);
         },
         "Bad frameIndex specified", 643},
        {[] {
             SceneNodeAnimation a(false);
             a.getParameterCoefficient("x", 0);
         },
         "Failed to find parameter with specified name", 648},
        {[] {
             SceneNodeAnimation a(false);
             a.bindParameter<float>("x", &sink);
             a.getParameterSmooth("x", 0);
         },
         "Bad frameIndex specified", 663},
        {[] {
             SceneNodeAnimation a(false);
             a.getParameterSmooth("x", 0);
         },
         "Failed to find parameter with specified name", 668},
    };
    for (const Case& c : cases) expectFatal(c.body, fatalText(c.description, c.line));
}

// The counterpart of the Lua test above: a parameter missing from the first key disables the
// track, but once a first key has been read, a gap in a later table is fatal.
TEST(SceneNodeAnimationDeathTest, ParameterMissingAfterTheFirstKeyIsFatal) {
    expectFatal(
        [] {
            xmltest::XmlEnvironment env;
            env.addFile("gap_lua", "K0 = { alpha = 1 }\nK1 = { }\n");
            SceneNodeAnimation a(false);
            float alpha = 0;
            a.bindParameter<float>("alpha", &alpha);
            QN::LuaScript script;
            // The results are not checked here. If a step fails, the expected text about alpha
            // does not appear and the test fails on that.
            script.load("gap_lua", "default");
            script.openTable("K0");
            a.getTrack(0)->loadKey(script, 0);
            script.closeTable();
            script.openTable("K1");
            a.getTrack(0)->loadKey(script, 1);
        },
        fatalText("Failed to load animation parameter alpha", 418));
}

}  // namespace
