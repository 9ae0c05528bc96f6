/*
 * Tests keyframe animation: parameters hold one key per frame, and an update advances the time,
 * finds the current frame, mixes its key with the next one and writes the result to the bound
 * variables. Tables of cases cover frame search, looping, play ranges and curves, using a probe
 * whose keys reveal which frames were mixed. Later tests cover binding, listeners, cloning and the
 * rule that keys stay in step with frames, however the frames are added. The last groups load
 * frames from Lua and XML and check which mistakes return false and which are fatal.
 */
#include "drawing/animation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "fatal_test.h"
#include "data_readers/lua_data_file.h"
#include "data_readers/xml_data_reader.h"
#include "xml_test_files.h"

namespace {

using QN::Animation;
using QN::Rect;
using Vec2 = QN::Vector2<float>;

// Absolute tolerance for results of float arithmetic. Values that are copied and not computed,
// such as step keys, are compared exactly instead.
constexpr float kTolerance = 1e-4f;

void expectRect(const Rect& expected, const Rect& actual) {
    EXPECT_NEAR(expected.left, actual.left, kTolerance);
    EXPECT_NEAR(expected.top, actual.top, kTolerance);
    EXPECT_NEAR(expected.right, actual.right, kTolerance);
    EXPECT_NEAR(expected.bottom, actual.bottom, kTolerance);
}

// Keys far enough apart that the value shows which frames were mixed and by how much.
float keyOf(int frame) {
    // Five entries, so a probe can have at most five frames.
    static const float kKeys[] = {1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f};
    return kKeys[frame];
}

// One float parameter "v" (linear) and one "step" (interpolation off) over the given frames.
struct FrameProbe {
    // Binding comes first, so each addFrame also gives both parameters a key, which the loop then
    // overwrites. The animation keeps the addresses of value and step, so a probe must stay where
    // it was built; a copy would still write into the original.
    explicit FrameProbe(const std::vector<float>& durations) {
        animation.bindParameter<float>("v", &value);
        animation.bindParameter<float>("step", &step, false);
        for (float duration : durations) animation.addFrame(duration);
        for (int i = 0; i < animation.getFrameCount(); ++i) {
            animation.getParameterValue<float>("v", i) = keyOf(i);
            animation.getParameterValue<float>("step", i) = keyOf(i);
        }
    }
    // An update of zero seconds writes the values for the given time without moving it.
    void evaluateAt(float time) {
        animation.setTime(time);
        animation.update(0.0f);
    }

    Animation animation;
    // Both start at -1, which is not a key and not a mix of keys, so a variable that was never
    // written stands out.
    float value = -1.0f;
    float step = -1.0f;
};

// ---------------------------------------------------------------------------------------
// Frame search and timing

struct FrameCase {
    const char* label;
    std::vector<float> durations;
    float time;
    int frame;
    int next;
    float factor;
};

class AnimationFrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(AnimationFrameTest, FindsFrameNextAndFactor) {
    const FrameCase& c = GetParam();
    FrameProbe probe(c.durations);
    probe.evaluateAt(c.time);
    // For durations 1, 2, 1 at time 1.5 the middle frame is 0.5 s into its 2 s, a factor of 0.25,
    // so the value is 10 + (100 - 10) * 0.25 = 32.5.
    float expected = keyOf(c.frame) + (keyOf(c.next) - keyOf(c.frame)) * c.factor;
    // The tolerance is ten times wider because the keys grow by powers of ten and float error
    // grows with them.
    EXPECT_NEAR(expected, probe.value, kTolerance * 10.0f);
    // The step parameter copies the current frame's key, so it names the frame exactly, even where
    // the mixed value could come from either side of a boundary.
    EXPECT_EQ(keyOf(c.frame), probe.step);
}

// A frame covers its start but not its end: with durations 1, 0, 1 the time 1.0 has left frame 0,
// finds no room in frame 1 and lands at the start of frame 2. The last frame is the exception and
// also holds at and after the total. The labels become test names, so they must be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Frames, AnimationFrameTest,
    ::testing::Values(FrameCase{"second_of_two_holds_its_key", {1.0f, 2.0f}, 1.5f, 1, 1, 0.25f},
                      FrameCase{"quarter_into_the_middle_frame", {1.0f, 2.0f, 1.0f}, 1.5f, 1, 2, 0.25f},
                      FrameCase{"start", {1.0f, 2.0f}, 0.0f, 0, 1, 0.0f},
                      FrameCase{"half_of_the_first", {1.0f, 2.0f}, 0.5f, 0, 1, 0.5f},
                      FrameCase{"at_the_total_the_last_frame_ends", {1.0f, 2.0f}, 3.0f, 1, 1, 1.0f},
                      FrameCase{"past_the_total_the_last_key_holds", {1.0f, 2.0f}, 10.0f, 1, 1, 1.0f},
                      FrameCase{"zero_length_frame_is_skipped", {1.0f, 0.0f, 1.0f}, 1.0f, 2, 2, 0.0f},
                      FrameCase{"zero_length_last_frame_has_factor_one", {1.0f, 0.0f}, 1.0f, 1, 1, 1.0f},
                      FrameCase{"zero_length_last_frame_before_it", {1.0f, 0.0f}, 0.5f, 0, 1, 0.5f}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.label); });

// The fields from loop to dt are the input; time, playing and finished are the state expected
// after one update.
struct TimingCase {
    const char* label;
    bool loop;
    float speed;
    float startTime;
    float dt;
    float time;
    bool playing;
    bool finished;
};

class AnimationTimingTest : public ::testing::TestWithParam<TimingCase> {};

// Frames of 1 s and 2 s: a total of 3 s.
TEST_P(AnimationTimingTest, AdvancesWrapsAndReports) {
    const TimingCase& c = GetParam();
    FrameProbe probe({1.0f, 2.0f});
    probe.animation.setLooped(c.loop);
    // The speed scales the step, not the start time: at speed 2 a step of 1 s from 0 gives 2 s.
    probe.animation.mSpeedCoef = c.speed;
    probe.animation.setTime(c.startTime);
    probe.animation.update(c.dt);
    EXPECT_NEAR(c.time, probe.animation.getTime(), kTolerance);
    EXPECT_EQ(c.playing, probe.animation.isPlaying());
    EXPECT_EQ(c.finished, probe.animation.isFinished());
}

// A loop wraps when the time is beyond the total, not when it equals it: 2.9 + 0.2 = 3.1 becomes
// 0.1, and 7 becomes 1 after two turns, but exactly 3.0 stays. At that point a looped animation is
// neither playing nor finished, so the two queries are not opposites. Without a loop the time is
// not clamped and runs on to 3.5.
INSTANTIATE_TEST_SUITE_P(
    Timing, AnimationTimingTest,
    ::testing::Values(TimingCase{"loop_wraps_past_the_total", true, 1.0f, 2.9f, 0.2f, 0.1f, true, false},
                      TimingCase{"loop_stays_at_exactly_the_total", true, 1.0f, 3.0f, 0.0f, 3.0f, false, false},
                      TimingCase{"loop_wraps_several_times", true, 1.0f, 0.0f, 7.0f, 1.0f, true, false},
                      TimingCase{"no_loop_runs_past_the_total", false, 1.0f, 2.5f, 1.0f, 3.5f, false, true},
                      TimingCase{"no_loop_finished_at_the_total", false, 1.0f, 3.0f, 0.0f, 3.0f, false, true},
                      TimingCase{"no_loop_before_the_end", false, 1.0f, 1.0f, 1.9f, 2.9f, true, false},
                      TimingCase{"double_speed", false, 2.0f, 0.0f, 1.0f, 2.0f, true, false},
                      TimingCase{"half_speed", false, 0.5f, 0.0f, 1.0f, 0.5f, true, false}),
    [](const ::testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.label); });

// The total is zero, so there is no length to wrap 0.6 s by, and the time has to fall back to zero
// instead.
TEST(AnimationTest, LoopOverNoTimeResetsToZero) {
    FrameProbe probe({0.0f});
    probe.animation.setLooped(true);
    probe.animation.setTime(0.5f);
    probe.animation.update(0.1f);
    EXPECT_EQ(0.0f, probe.animation.getTime());
}

TEST(AnimationTest, NegativeTimeBecomesZero) {
    Animation animation;
    animation.setTime(-2.0f);
    EXPECT_EQ(0.0f, animation.getTime());
    animation.setTime(1.25f);
    EXPECT_EQ(1.25f, animation.getTime());
}

// Pausing stops the clock, not the output. A time set by hand still reaches the bound variables:
// halfway through the first frame gives 1 + 9 * 0.5 = 5.5.
TEST(AnimationTest, PausedAnimationKeepsItsTimeButStillWrites) {
    FrameProbe probe({1.0f, 2.0f});
    probe.animation.mPlaying = false;
    probe.animation.setTime(0.5f);
    probe.animation.update(1.0f);
    EXPECT_EQ(0.5f, probe.animation.getTime());
    EXPECT_NEAR(5.5f, probe.value, kTolerance);
    EXPECT_FALSE(probe.animation.isPlaying());
}

// Neither the clock nor the variable moves, so time spent before the first frame is added does not
// count later.
TEST(AnimationTest, WithoutFramesUpdateDoesNothing) {
    Animation animation;
    float value = 7.0f;
    animation.bindParameter<float>("v", &value);
    animation.update(1.0f);
    EXPECT_EQ(0.0f, animation.getTime());
    EXPECT_EQ(7.0f, value);
}

// ---------------------------------------------------------------------------------------
// Ranges

struct RangeCase {
    const char* label;
    float rangeStart;
    float rangeEnd;
    bool loop;
    float startTime;
    float dt;
    float time;
    bool playing;
    bool finished;
};

class AnimationRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(AnimationRangeTest, PlaysBetweenTheTwoTimes) {
    const RangeCase& c = GetParam();
    FrameProbe probe({1.0f, 2.0f});
    // The range is set before the time and the update, as the update is what applies it.
    probe.animation.mRangeStart = c.rangeStart;
    probe.animation.mRangeEnd = c.rangeEnd;
    probe.animation.setLooped(c.loop);
    probe.animation.setTime(c.startTime);
    probe.animation.update(c.dt);
    EXPECT_NEAR(c.time, probe.animation.getTime(), kTolerance);
    EXPECT_EQ(c.playing, probe.animation.isPlaying());
    EXPECT_EQ(c.finished, probe.animation.isFinished());
}

// Unlike play without a range, the time is clamped to the range end. A loop jumps to the range
// start and drops the overshoot: 1.5 + 1.0 = 2.5 passes the end at 2 and gives 1.0, not 1.5.
// Backwards, 1.2 - 0.5 = 0.7 passes the end at 1 and gives 2.0. The range also replaces the total
// as the limit, so 3.5 of a 3 s animation is still playing when the range ends at 5.
INSTANTIATE_TEST_SUITE_P(
    Ranges, AnimationRangeTest,
    ::testing::Values(RangeCase{"forward_inside", 1.0f, 2.0f, false, 1.2f, 0.3f, 1.5f, true, false},
                      RangeCase{"forward_stops_at_the_end", 1.0f, 2.0f, false, 1.5f, 1.0f, 2.0f, false, true},
                      RangeCase{"forward_loops_to_the_start", 1.0f, 2.0f, true, 1.5f, 1.0f, 1.0f, true, false},
                      RangeCase{"backward_inside", 2.0f, 1.0f, false, 2.0f, 0.5f, 1.5f, true, false},
                      RangeCase{"backward_stops_at_the_end", 2.0f, 1.0f, false, 1.2f, 0.5f, 1.0f, false, true},
                      RangeCase{"backward_loops_to_the_start", 2.0f, 1.0f, true, 1.2f, 0.5f, 2.0f, true, false},
                      RangeCase{"range_ignores_the_total", 0.0f, 5.0f, false, 2.5f, 1.0f, 3.5f, true, false}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.label); });

// Frame 1 covers 1 s to 3 s and runs from 10 towards 100. Time 2.0 is halfway, 55; time 1.5 is a
// quarter, 32.5; time 1.0 is its start, 10.
TEST(AnimationTest, BackwardRangeWritesFallingValues) {
    FrameProbe probe({1.0f, 2.0f, 1.0f});
    probe.animation.mRangeStart = 2.0f;
    probe.animation.mRangeEnd = 1.0f;
    probe.animation.setTime(2.0f);
    probe.animation.update(0.0f);
    EXPECT_NEAR(55.0f, probe.value, kTolerance);
    probe.animation.update(0.5f);
    EXPECT_NEAR(32.5f, probe.value, kTolerance);
    probe.animation.update(0.5f);
    EXPECT_NEAR(10.0f, probe.value, kTolerance);
}

// ---------------------------------------------------------------------------------------
// Interpolation

struct CurveCase {
    const char* label;
    std::vector<float> keys;
    bool smooth;
    bool interpolate;
    int i;
    int j;
    float x;
    float expected;
};

class AnimationCurveTest : public ::testing::TestWithParam<CurveCase> {};

TEST_P(AnimationCurveTest, EvaluatesTheKeys) {
    const CurveCase& c = GetParam();
    Animation::Container<float> container("v");
    for (float key : c.keys) {
        // An index of -1 appends, and the new key is then overwritten in place through the
        // reference that getKey returns.
        container.insertKey(-1);
        container.getKey(container.getKeyCount() - 1) = key;
    }
    container.setSmooth(c.smooth);
    container.setInterpolated(c.interpolate);
    float value = -1.0f;
    container.addTarget(&value);
    container.interpolate(c.i, c.j, c.x);
    EXPECT_NEAR(c.expected, value, kTolerance);
}

// Smoothing needs at least three keys and two different indices, else it is linear. With keys 0,
// 10, 0 the curve starts and ends on the outer keys but passes the inner one at 5, reached from
// both sides, so the two segments join without a jump. Halfway through the first segment it gives
// 3.75 where a line would give 5. With interpolation off the first key is taken as it is, and the
// smooth flag has no effect.
INSTANTIATE_TEST_SUITE_P(
    Curves, AnimationCurveTest,
    ::testing::Values(CurveCase{"linear", {0.0f, 10.0f, 0.0f}, false, true, 0, 1, 1.0f, 10.0f},
                      CurveCase{"linear_quarter", {0.0f, 10.0f}, false, true, 0, 1, 0.25f, 2.5f},
                      CurveCase{"smooth_with_two_keys_is_linear", {0.0f, 10.0f}, true, true, 0, 1, 0.25f, 2.5f},
                      CurveCase{"smooth_misses_the_inner_key", {0.0f, 10.0f, 0.0f}, true, true, 0, 1, 1.0f, 5.0f},
                      CurveCase{"smooth_starts_at_the_first_key", {0.0f, 10.0f, 0.0f}, true, true, 0, 1, 0.0f, 0.0f},
                      CurveCase{"smooth_half_of_the_first", {0.0f, 10.0f, 0.0f}, true, true, 0, 1, 0.5f, 3.75f},
                      CurveCase{"smooth_joins_at_the_midpoint", {0.0f, 10.0f, 0.0f}, true, true, 1, 2, 0.0f, 5.0f},
                      CurveCase{"smooth_ends_at_the_last_key", {0.0f, 10.0f, 0.0f}, true, true, 1, 2, 1.0f, 0.0f},
                      CurveCase{"smooth_inner_segment", {0.0f, 10.0f, 20.0f, 30.0f}, true, true, 1, 2, 0.5f, 15.0f},
                      CurveCase{"smooth_inner_segment_bent", {0.0f, 10.0f, 0.0f, 10.0f}, true, true, 1, 2, 0.5f, 5.0f},
                      CurveCase{"smooth_same_key_is_linear", {0.0f, 10.0f, 4.0f}, true, true, 2, 2, 0.5f, 4.0f},
                      CurveCase{"step_takes_the_first_key", {0.0f, 10.0f, 0.0f}, false, false, 0, 1, 0.9f, 0.0f},
                      CurveCase{"step_wins_over_smooth", {0.0f, 10.0f, 0.0f}, true, false, 1, 2, 0.9f, 10.0f}),
    [](const ::testing::TestParamInfo<CurveCase>& info) { return std::string(info.param.label); });

TEST(AnimationTest, VectorsAndRectanglesInterpolateComponentwise) {
    Animation animation;
    Vec2 pos;
    Rect rect;
    animation.bindParameter<Vec2>("pos", &pos);
    animation.bindParameter<Rect>("srcRect", &rect);
    animation.addFrame(1.0f);
    animation.addFrame(1.0f);
    animation.addFrame(1.0f);
    // Set after the frames were added, so the keys of frames 0 and 2 stay zero. A quarter of the
    // way to this key is (2.5, -5).
    animation.getParameterValue<Vec2>("pos", 1) = Vec2(10.0f, -20.0f);
    animation.getParameterValue<Rect>("srcRect", 1) = Rect(4.0f, 8.0f, 12.0f, 16.0f);
    animation.setTime(0.25f);
    animation.update(0.0f);
    EXPECT_NEAR(2.5f, pos.x, kTolerance);
    EXPECT_NEAR(-5.0f, pos.y, kTolerance);
    expectRect(Rect(1.0f, 2.0f, 3.0f, 4.0f), rect);

    // Smooth: the inner key (10, -20) is only approached, to its midpoint towards frame 2.
    animation.setSmooth(true);
    animation.setTime(1.0f);
    animation.update(0.0f);
    EXPECT_NEAR(5.0f, pos.x, kTolerance);
    EXPECT_NEAR(-10.0f, pos.y, kTolerance);
    expectRect(Rect(2.0f, 4.0f, 6.0f, 8.0f), rect);
}

// The animation's flag is pushed to the parameters it has and handed to those created later by
// bindParameter, but addParameter does not pass it on. Code that adds a parameter directly has to
// set smoothing itself.
TEST(AnimationTest, SmoothFlagReachesExistingAndLaterBoundParameters) {
    Animation animation;
    float a = 0.0f;
    float b = 0.0f;
    animation.bindParameter<float>("a", &a);
    animation.setSmooth(true);
    EXPECT_TRUE(animation.findParameter("a")->isSmooth());
    animation.bindParameter<float>("b", &b);
    EXPECT_TRUE(animation.findParameter("b")->isSmooth());
    // Created directly, a parameter starts without smoothing.
    EXPECT_FALSE(animation.addParameter<float>("c")->isSmooth());
    animation.setSmooth(false);
    EXPECT_FALSE(animation.findParameter("a")->isSmooth());
    EXPECT_FALSE(animation.findParameter("b")->isSmooth());
}

TEST(AnimationTest, StepParameterJumpsFromKeyToKey) {
    Animation animation;
    float value = 0.0f;
    animation.bindParameter<float>("u", &value, false);
    animation.addFrame(1.0f);
    animation.addFrame(1.0f);
    animation.getParameterValue<float>("u", 0) = 3.0f;
    animation.getParameterValue<float>("u", 1) = 9.0f;
    // Just before the frame ends the value is still the first key; the next step brings the time
    // to 1.01 and the second key appears whole, with no mix in between.
    animation.update(0.99f);
    EXPECT_EQ(3.0f, value);
    animation.update(0.02f);
    EXPECT_EQ(9.0f, value);
}

// ---------------------------------------------------------------------------------------
// Parameters, binding, listeners, clone

TEST(AnimationTest, SeveralVariablesBoundToOneParameter) {
    Animation animation;
    float first = 0.0f;
    float second = 0.0f;
    float third = 0.0f;
    animation.bindParameter<float>("alpha", &first);
    animation.bindParameter<float>("alpha", &second);
    animation.bindParameter<float>("alpha", &third);
    // Binding a known name adds a target to the existing parameter and does not create a second
    // one, so all three variables share its keys.
    ASSERT_EQ(1u, animation.getParameterCount());
    auto* container = dynamic_cast<Animation::Container<float>*>(animation.findParameter("alpha"));
    ASSERT_NE(nullptr, container);
    EXPECT_EQ(3u, container->getTargetCount());

    animation.addFrame(1.0f);
    animation.addFrame(1.0f);
    animation.getParameterValue<float>("alpha", 1) = 1.0f;
    animation.update(0.5f);
    EXPECT_NEAR(0.5f, first, kTolerance);
    EXPECT_NEAR(0.5f, second, kTolerance);
    EXPECT_NEAR(0.5f, third, kTolerance);

    // The latest binding decides whether the parameter interpolates.
    animation.bindParameter<float>("alpha", &third, false);
    EXPECT_FALSE(container->isInterpolated());
    // The time is still 0.5, so with interpolation off the variable drops from 0.5 to the key of
    // frame 0. The flag belongs to the parameter, which is why first changes although third was
    // the one bound again.
    animation.update(0.0f);
    EXPECT_EQ(0.0f, first);
}

// Unlike bindParameter, addParameter makes a new parameter even when the name is taken. The second
// is then out of reach by name and can be had by pointer or index alone. Names are case sensitive.
TEST(AnimationTest, LookupsFindTheFirstParameterOfAName) {
    Animation animation;
    Animation::Container<float>* first = animation.addParameter<float>("v");
    Animation::Container<float>* second = animation.addParameter<float>("v");
    EXPECT_NE(first, second);
    EXPECT_EQ(2u, animation.getParameterCount());
    EXPECT_EQ(first, animation.findParameter("v"));
    EXPECT_EQ(nullptr, animation.findParameter("V"));
    float target = 0.0f;
    animation.bindParameter<float>("v", &target);
    EXPECT_EQ(1u, first->getTargetCount());
    EXPECT_EQ(0u, second->getTargetCount());
}

// Kept apart from the listener because it has to outlive it: the destructor count is read after
// the listeners are gone.
struct ListenerLog {
    std::vector<float> seen;
    int deleted = 0;
};

// Reads the bound variable at the moment of the call, which shows whether the value was written
// before or after the notification.
class RecordingListener : public Animation::IListener {
public:
    RecordingListener(ListenerLog* log, const float* watched) : mLog(log), mWatched(watched) {}
    ~RecordingListener() override { ++mLog->deleted; }
    void notify(Animation::IContainer*) override { mLog->seen.push_back(*mWatched); }

private:
    ListenerLog* mLog;
    const float* mWatched;
};

TEST(AnimationTest, ListenersRunAfterEachInterpolationAndDieWithTheParameter) {
    ListenerLog log;
    {
        Animation animation;
        float value = 0.0f;
        animation.bindParameter<float>("alpha", &value);
        Animation::IContainer* parameter = animation.findParameter("alpha");
        // The parameter takes ownership of the listener, so it must come from new and must not be
        // deleted by the caller.
        parameter->addListener(new RecordingListener(&log, &value));
        parameter->addListener(new RecordingListener(&log, &value));
        // With no frames there is nothing to interpolate, so no listener is called, and the time
        // stays at zero for the steps that follow.
        animation.update(1.0f);
        EXPECT_TRUE(log.seen.empty());

        animation.addFrame(1.0f);
        animation.addFrame(1.0f);
        animation.getParameterValue<float>("alpha", 1) = 2.0f;
        animation.update(0.25f);
        animation.update(0.25f);
        // Each listener sees the value already written.
        EXPECT_EQ((std::vector<float>{0.5f, 0.5f, 1.0f, 1.0f}), log.seen);
        EXPECT_EQ(0, log.deleted);
    }
    EXPECT_EQ(2, log.deleted);
}

TEST(AnimationTest, CloneCopiesKeysAndFlagsButNoTargetsOrListeners) {
    // Declared first so that it is destroyed last: the listener owned by the original still writes
    // to it from its destructor.
    ListenerLog log;
    Animation::Container<Vec2> original("pos");
    Vec2 target;
    original.addTarget(&target);
    original.addListener(new RecordingListener(&log, &target.x));
    original.insertKey(-1);
    original.insertKey(-1);
    original.getKey(1) = Vec2(4.0f, 8.0f);
    original.setSmooth(true);
    original.setInterpolated(false);

    // The caller owns the object that clone() returns.
    std::unique_ptr<Animation::IContainer> copy(original.clone());
    auto* typed = dynamic_cast<Animation::Container<Vec2>*>(copy.get());
    ASSERT_NE(nullptr, typed);
    EXPECT_EQ("pos", typed->getName());
    ASSERT_EQ(2, typed->getKeyCount());
    EXPECT_EQ(Vec2(4.0f, 8.0f), typed->getKey(1));
    EXPECT_TRUE(typed->isSmooth());
    EXPECT_FALSE(typed->isInterpolated());
    EXPECT_TRUE(typed->isEnabled());
    // The keys came from insertKey, not loadKey, so the first load is still to come, and the clone
    // carries that state over.
    EXPECT_TRUE(typed->isFirstKeyPending());
    EXPECT_EQ(0u, typed->getTargetCount());
    EXPECT_EQ(0u, typed->getListenerCount());

    // The keys are the clone's own.
    typed->getKey(1) = Vec2(1.0f, 1.0f);
    EXPECT_EQ(Vec2(4.0f, 8.0f), original.getKey(1));
    // With no listeners on the clone this must reach nobody; an entry in the log would mean that
    // it shares the original's listener.
    typed->notifyListeners();
    EXPECT_TRUE(log.seen.empty());
}

// The first loadKey settles whether a parameter takes part: a key that is found leaves it enabled,
// a missing one disables it, and either way the first key is no longer pending. A clone that lost
// these flags would treat its next key as a first one.
TEST(AnimationTest, CloneKeepsTheLoadStateFlags) {
    xmltest::XmlEnvironment env;
    env.addFile("frame_lua", "Frame = { a = 1 }");
    QN::LuaScript script;
    ASSERT_TRUE(script.load("frame_lua", "default"));
    ASSERT_TRUE(script.openTable("Frame"));
    Animation::Container<float> present("a");
    Animation::Container<float> absent("b");
    present.loadKey(script);
    absent.loadKey(script);
    script.closeTable();

    std::unique_ptr<Animation::IContainer> presentCopy(present.clone());
    std::unique_ptr<Animation::IContainer> absentCopy(absent.clone());
    auto* p = static_cast<Animation::Container<float>*>(presentCopy.get());
    auto* a = static_cast<Animation::Container<float>*>(absentCopy.get());
    EXPECT_TRUE(p->isEnabled());
    EXPECT_FALSE(p->isFirstKeyPending());
    EXPECT_EQ((std::vector<float>{1.0f}), p->getKeys());
    EXPECT_FALSE(a->isEnabled());
    EXPECT_FALSE(a->isFirstKeyPending());
}

// ---------------------------------------------------------------------------------------
// Frames built in code

TEST(AnimationTest, AddFrameAppendsOrInsertsWithCopiedKeys) {
    Animation animation;
    float value = 0.0f;
    animation.bindParameter<float>("v", &value);
    animation.addFrame(1.0f);  // a parameter without keys gets zero
    animation.getParameterValue<float>("v", 0) = 5.0f;
    animation.addFrame(2.0f);  // a copy of the last key
    animation.getParameterValue<float>("v", 1) = 7.0f;
    animation.addFrame(0.5f, 1);  // a copy of key 1, before it
    animation.getParameterValue<float>("v", 1) = 6.0f;

    // The durations move with the keys: the frame inserted at index 1 pushes the 2 s frame to
    // index 2, and the total is 1 + 0.5 + 2 = 3.5.
    EXPECT_EQ((std::vector<float>{1.0f, 0.5f, 2.0f}), animation.mDurations);
    EXPECT_EQ(3.5f, animation.getTotalDuration());
    auto* container = static_cast<Animation::Container<float>*>(animation.findParameter("v"));
    EXPECT_EQ((std::vector<float>{5.0f, 6.0f, 7.0f}), container->getKeys());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(1.0f, animation.getLoopCoeff(i));
}

// Clearing removes frames and keys but keeps the parameter and its binding, so the animation can
// be filled again without binding anew.
TEST(AnimationTest, ClearFramesEmptiesFramesAndKeys) {
    FrameProbe probe({1.0f, 2.0f});
    probe.animation.clearFrames();
    EXPECT_EQ(0, probe.animation.getFrameCount());
    EXPECT_EQ(0.0f, probe.animation.getTotalDuration());
    EXPECT_EQ(0, probe.animation.findParameter("v")->getKeyCount());
    probe.value = 42.0f;
    probe.animation.update(1.0f);
    EXPECT_EQ(42.0f, probe.value);
    // The total starts again from the new frames.
    probe.animation.addFrame(2.0f);
    probe.animation.setTime(2.0f);
    EXPECT_TRUE(probe.animation.isFinished());
}

// ---------------------------------------------------------------------------------------
// Keys never run past the frames

TEST(AnimationKeysTest, ParameterAddedAfterFramesGetsAZeroKeyPerFrame) {
    Animation animation;
    animation.addFrame(1.0f);
    animation.addFrame(1.0f);
    animation.addFrame(1.0f);
    float late = 9.0f;
    Rect lateRect(1.0f, 1.0f, 1.0f, 1.0f);
    animation.bindParameter<float>("late", &late);
    animation.addParameter<Rect>("lateRect")->addTarget(&lateRect);
    // Both ways of creating a parameter have to fill in the missing keys, bindParameter as well as
    // addParameter.
    for (size_t i = 0; i < animation.getParameterCount(); ++i) {
        EXPECT_EQ(3, animation.getParameter(i)->getKeyCount());
    }
    animation.getParameterValue<float>("late", 2) = 4.0f;
    animation.setTime(2.5f);
    animation.update(0.0f);
    EXPECT_NEAR(4.0f, late, kTolerance);
    // unused
    expectRect(Rect(), lateRect);
}

TEST(AnimationKeysTest, FramesPastTheCountAreAppended) {
    Animation animation;
    float value = 0.0f;
    animation.bindParameter<float>("v", &value);
    // An insert index equal to or beyond the frame count means append, for the durations and for
    // the keys alike. The cases are 0 with no frames, 1 with one frame and 7 with two.
    animation.addFrame(1.0f, 0);  // no frame to insert before
    animation.getParameterValue<float>("v", 0) = 2.0f;
    animation.addFrame(1.0f, 1);
    animation.addFrame(3.0f, 7);
    EXPECT_EQ((std::vector<float>{1.0f, 1.0f, 3.0f}), animation.mDurations);
    EXPECT_EQ(5.0f, animation.getTotalDuration());
    auto* container = static_cast<Animation::Container<float>*>(animation.findParameter("v"));
    EXPECT_EQ((std::vector<float>{2.0f, 2.0f, 2.0f}), container->getKeys());
    // The third frame covers 2 s to 5 s, so this reads the key of the frame added with index 7.
    animation.setTime(4.0f);
    animation.update(0.0f);
    EXPECT_EQ(2.0f, value);
}

// Out-of-range indices are ignored: interpolate leaves the target alone if either index has no
// key, and removeKey removes nothing. insertKey is different and appends for an index past the
// end.
TEST(AnimationKeysTest, ContainerIgnoresIndicesPastItsKeys) {
    Animation::Container<float> container("v");
    float value = 3.0f;
    container.addTarget(&value);
    container.interpolate(0, 0, 0.5f);
    EXPECT_EQ(3.0f, value);
    container.insertKey(-1);
    container.getKey(0) = 1.0f;
    container.interpolate(0, 1, 0.5f);
    container.interpolate(-1, 0, 0.5f);
    EXPECT_EQ(3.0f, value);
    container.insertKey(5);  // past the keys: a copy of the last
    container.removeKey(9);
    container.removeKey(-1);
    EXPECT_EQ((std::vector<float>{1.0f, 1.0f}), container.getKeys());
    container.removeKey(0);
    EXPECT_EQ(1, container.getKeyCount());
    container.clearKeys();
    EXPECT_EQ(0, container.getKeyCount());
}

// ---------------------------------------------------------------------------------------
// Loading from Lua and XML

class AnimationLoadTest : public ::testing::Test {
protected:
    void addFile(const std::string& name, const std::string& text) { env.addFile(name, text); }
    Animation::Container<float>* floatParameter(const char* name) {
        return static_cast<Animation::Container<float>*>(animation.findParameter(name));
    }

    xmltest::XmlEnvironment env;
    Animation animation;
};

TEST_F(AnimationLoadTest, TwoFrameTableMovesABoundPosition) {
    addFile("slide_lua",
            "Animation = {speedCoef = 1, Frames = {{duration = 0.5, pos = {10, 20}},"
            " {duration = 0.5, pos = {30, 20}}}}");
    Vec2 pos;
    animation.bindParameter<Vec2>("pos", &pos);
    ASSERT_TRUE(animation.load("slide_lua", "", "default"));
    EXPECT_EQ(2, animation.getFrameCount());
    EXPECT_EQ(1.0f, animation.getTotalDuration());
    EXPECT_FALSE(animation.isLooped());
    // The first update ends halfway through the first 0.5 s frame, so x is halfway from 10 to 30.
    // The second brings the time to 0.75, inside the last frame, which holds its key.
    animation.update(0.25f);
    EXPECT_NEAR(20.0f, pos.x, kTolerance);
    EXPECT_NEAR(20.0f, pos.y, kTolerance);
    animation.update(0.5f);
    EXPECT_NEAR(30.0f, pos.x, kTolerance);
}

TEST_F(AnimationLoadTest, ReadsLoopSpeedDurationsAndLoopCoefficients) {
    addFile("full_lua",
            "Animation = { loop = 1, speedCoef = 2.5, Frames = {"
            " { duration = 0.25, loopCoeff = 0.5, alpha = 0, srcRect = { 1, 2, 3, 4 } },"
            " { alpha = 1, srcRect = { 5, 6, 7, 8 } } } }");
    float alpha = -1.0f;
    Rect rect;
    animation.bindParameter<float>("alpha", &alpha);
    animation.bindParameter<Rect>("srcRect", &rect, false);
    ASSERT_TRUE(animation.load("full_lua", "", "default"));
    EXPECT_TRUE(animation.isLooped());
    EXPECT_EQ(2.5f, animation.getSpeedCoef());
    // The second frame has no duration and gets 0, and its loop coefficient defaults to 1.
    EXPECT_EQ((std::vector<float>{0.25f, 0.0f}), animation.mDurations);
    EXPECT_EQ(0.5f, animation.getLoopCoeff(0));
    EXPECT_EQ(1.0f, animation.getLoopCoeff(1));
    EXPECT_EQ((std::vector<float>{0.0f, 1.0f}), floatParameter("alpha")->getKeys());
    // A Lua list gives a rectangle as left, top, right, bottom, which is not the order used by the
    // XML reader.
    expectRect(Rect(5.0f, 6.0f, 7.0f, 8.0f), animation.getParameterValue<Rect>("srcRect", 1));
}

TEST_F(AnimationLoadTest, MissingOptionalKeysTakeTheirDefaults) {
    addFile("bare_lua", "Animation = { Frames = { {}, { duration = 1 } } }");
    // Set to other values first, to show that loading resets settings the file leaves out and does
    // not keep what was there.
    animation.setLooped(true);
    animation.mSpeedCoef = 3.0f;
    ASSERT_TRUE(animation.load("bare_lua", "", "default"));
    EXPECT_FALSE(animation.isLooped());
    EXPECT_EQ(1.0f, animation.getSpeedCoef());
    EXPECT_EQ((std::vector<float>{0.0f, 1.0f}), animation.mDurations);
    EXPECT_EQ(1.0f, animation.getLoopCoeff(0));
}

TEST_F(AnimationLoadTest, FailuresReturnFalse) {
    addFile("no_animation_lua", "Other = { Frames = { { duration = 1 } } }");
    addFile("no_frames_lua", "Animation = { loop = 1 }");
    addFile("broken_lua", "Animation = {");
    addFile("nested_lua", "Panel = { Animation = { Frames = { { duration = 2 } } } }");
    // In turn: no such file, a syntax error, no Animation table, no Frames table, a parent table
    // that does not exist, and an Animation table that is nested while no parent was named. None
    // of them adds a frame, and the same object can still load afterwards.
    EXPECT_FALSE(animation.load("absent_lua", "", "default"));
    EXPECT_FALSE(animation.load("broken_lua", "", "default"));
    EXPECT_FALSE(animation.load("no_animation_lua", "", "default"));
    EXPECT_FALSE(animation.load("no_frames_lua", "", "default"));
    EXPECT_FALSE(animation.load("nested_lua", "Missing", "default"));
    EXPECT_FALSE(animation.load("nested_lua", "", "default"));
    EXPECT_EQ(0, animation.getFrameCount());
    ASSERT_TRUE(animation.load("nested_lua", "Panel", "default"));
    EXPECT_EQ((std::vector<float>{2.0f}), animation.mDurations);
}

// A false result does not mean that nothing changed. The two frames before the number 7 stay,
// durations and keys alike, and the valid entry after it is not reached.
TEST_F(AnimationLoadTest, EntryThatIsNotATableStopsLoadingAndKeepsEarlierFrames) {
    addFile("bad_entry_lua",
            "Animation = { Frames = { { duration = 1, v = 1 }, { duration = 2, v = 2 }, 7,"
            " { duration = 4, v = 4 } } }");
    float value = 0.0f;
    animation.bindParameter<float>("v", &value);
    EXPECT_FALSE(animation.load("bad_entry_lua", "", "default"));
    EXPECT_EQ((std::vector<float>{1.0f, 2.0f}), animation.mDurations);
    EXPECT_EQ((std::vector<float>{1.0f, 2.0f}), floatParameter("v")->getKeys());
}

TEST_F(AnimationLoadTest, FramesLoadInListOrderAndAppendToExistingOnes) {
    addFile("indexed_lua",
            "Animation = { Frames = { [3] = { duration = 3, v = 30 }, [1] = { duration = 1, v = 10 },"
            " [2] = { duration = 2, v = 20 } } }");
    float value = 0.0f;
    animation.bindParameter<float>("v", &value);
    // Loading adds to the frames already there, so the total becomes 0.5 + 1 + 2 + 3 = 6.5. A
    // caller that wants to replace them has to call clearFrames first.
    animation.addFrame(0.5f);
    animation.getParameterValue<float>("v", 0) = 5.0f;
    ASSERT_TRUE(animation.load("indexed_lua", "", "default"));
    EXPECT_EQ((std::vector<float>{0.5f, 1.0f, 2.0f, 3.0f}), animation.mDurations);
    EXPECT_EQ((std::vector<float>{5.0f, 10.0f, 20.0f, 30.0f}), floatParameter("v")->getKeys());
    animation.setTime(6.5f);
    EXPECT_TRUE(animation.isFinished());
}

// A file does not create parameters: names that were not bound before the load are skipped without
// an error, while the frame itself is still added.
TEST_F(AnimationLoadTest, OnlyBoundParametersAreRead) {
    addFile("extra_lua", "Animation = { Frames = { { duration = 1, alpha = 1, other = 3 } } }");
    ASSERT_TRUE(animation.load("extra_lua", "", "default"));
    EXPECT_EQ(0u, animation.getParameterCount());
    EXPECT_EQ(1, animation.getFrameCount());
}

// The caller's table must be the current one again after success and after failure. A table left
// open would make the caller's own closeTable close the wrong level. The last call runs at the top
// level, where there is no Animation table to find.
TEST_F(AnimationLoadTest, LoadFromTableClosesWhatItOpens) {
    addFile("two_lua", "Panel = { Animation = { Frames = { { duration = 2 } } } }\nBad = { Animation = {} }");
    QN::LuaScript script;
    ASSERT_TRUE(script.load("two_lua", "default"));
    ASSERT_TRUE(script.openTable("Panel"));
    EXPECT_TRUE(animation.loadFromTable(script));
    EXPECT_EQ(1, script.getDepth());
    script.closeTable();
    ASSERT_TRUE(script.openTable("Bad"));
    EXPECT_FALSE(animation.loadFromTable(script));
    EXPECT_EQ(1, script.getDepth());
    script.closeTable();
    EXPECT_FALSE(animation.loadFromTable(script));
    EXPECT_EQ(0, script.getDepth());
}

TEST_F(AnimationLoadTest, ParameterMissingFromTheFirstFrameIsDisabled) {
    addFile("partial_lua",
            "Animation = { Frames = { { duration = 1, alpha = 0 }, { duration = 1, alpha = 1, pos = { 5, 5 } } } }");
    float alpha = -1.0f;
    Vec2 pos(7.0f, 8.0f);
    animation.bindParameter<float>("alpha", &alpha);
    animation.bindParameter<Vec2>("pos", &pos);
    ASSERT_TRUE(animation.load("partial_lua", "", "default"));
    auto* container = static_cast<Animation::Container<Vec2>*>(animation.findParameter("pos"));
    EXPECT_FALSE(container->isEnabled());
    // It still has a key for every frame, so later frames built in code stay in step.
    EXPECT_EQ(2, container->getKeyCount());
    animation.addFrame(1.0f, 1);
    EXPECT_EQ(3, container->getKeyCount());
    // The inserted frame copies alpha's key 1, so at 1.5 s both mixed keys are 1. The disabled pos
    // has keys but is not written, which leaves the variable at its own value.
    animation.update(1.5f);
    EXPECT_EQ(Vec2(7.0f, 8.0f), pos);
    EXPECT_NEAR(1.0f, alpha, kTolerance);
}

TEST_F(AnimationLoadTest, ParameterBoundAfterFramesStaysInStepWithLaterFrames) {
    addFile("more_lua", "Animation = { Frames = { { duration = 1, v = 10 }, { duration = 1, v = 20 } } }");
    animation.addFrame(1.0f);
    animation.addFrame(1.0f);
    float value = -1.0f;
    animation.bindParameter<float>("v", &value);
    ASSERT_TRUE(animation.load("more_lua", "", "default"));
    // The two frames from before the binding got zero keys, which keeps the loaded keys at indices
    // 2 and 3. Time 2.5 is then halfway from 10 to 20; without those zeros the keys would belong
    // to the wrong frames.
    EXPECT_EQ((std::vector<float>{0.0f, 0.0f, 10.0f, 20.0f}), floatParameter("v")->getKeys());
    animation.setTime(2.5f);
    animation.update(0.0f);
    EXPECT_NEAR(15.0f, value, kTolerance);
}

TEST_F(AnimationLoadTest, LoadsKeysFromXmlDataReaderNodes) {
    // A scalar sits in the attribute v, the parts of a vector or rectangle in v0, v1 and so on.
    addFile("frame_xml",
            "<root><frame><alpha v=\"0.5\"/><pos v0=\"3\" v1=\"-4\"/>"
            "<srcRect v0=\"10\" v1=\"20\" v2=\"30\" v3=\"40\"/></frame><bare/></root>");
    QN::XmlDataReader reader;
    ASSERT_TRUE(reader.load("frame_xml", "default"));
    Animation::Container<float> alpha("alpha");
    Animation::Container<Vec2> pos("pos");
    Animation::Container<Rect> rect("srcRect");
    Animation::Container<float> absent("missing");
    ASSERT_TRUE(reader.openTable("frame"));
    alpha.loadKey(reader);
    pos.loadKey(reader);
    rect.loadKey(reader);
    absent.loadKey(reader);
    reader.closeTable();
    EXPECT_EQ((std::vector<float>{0.5f}), alpha.getKeys());
    EXPECT_EQ(Vec2(3.0f, -4.0f), pos.getKey(0));
    // Stored top, left, bottom, right.
    expectRect(Rect(20.0f, 10.0f, 40.0f, 30.0f), rect.getKey(0));
    // A container used on its own gets no filler key when its first key is missing; it is loading
    // through an animation that keeps a disabled parameter in step with the frames.
    EXPECT_FALSE(absent.isEnabled());
    EXPECT_EQ(0, absent.getKeyCount());

    // A disabled parameter reads nothing, even where the key exists.
    ASSERT_TRUE(reader.openTable("frame"));
    absent.loadKey(reader);
    reader.closeTable();
    EXPECT_EQ(0, absent.getKeyCount());
}

// Loads the animation from the content tree, so the frame count, total and values below follow
// that file and must change with it.
TEST_F(AnimationLoadTest, DemoAnimationLoads) {
    std::ifstream file(std::string(QN_TEST_SOURCE_DIR) + "/content/zip/animations/demo_anim.lua");
    ASSERT_TRUE(file.good());
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    addFile("demo_anim_lua", text);
    float alpha = -1.0f;
    Vec2 pos;
    Rect rect;
    animation.bindParameter<float>("alpha", &alpha);
    animation.bindParameter<Vec2>("pos", &pos);
    animation.bindParameter<Rect>("srcRect", &rect, false);
    ASSERT_TRUE(animation.load("demo_anim_lua", "", "default"));
    EXPECT_EQ(4, animation.getFrameCount());
    EXPECT_TRUE(animation.isLooped());
    EXPECT_EQ(2.0f, animation.getTotalDuration());
    for (size_t i = 0; i < animation.getParameterCount(); ++i) {
        EXPECT_EQ(4, animation.getParameter(i)->getKeyCount());
    }
    animation.update(0.25f);
    EXPECT_NEAR(0.4f, alpha, kTolerance);
    EXPECT_NEAR(-40.0f, pos.x, kTolerance);
    expectRect(Rect(0.0f, 0.0f, 64.0f, 64.0f), rect);
    animation.update(2.0f);  // loops round to 0.25 s again
    EXPECT_NEAR(0.25f, animation.getTime(), kTolerance);
    EXPECT_NEAR(0.4f, alpha, kTolerance);
}

// ---------------------------------------------------------------------------------------
// Fatal errors

TEST(AnimationDeathTest, ParameterMissingFromALaterFrameIsFatal) {
    QN_EXPECT_FATAL(
        {
            xmltest::XmlEnvironment env;
            env.addFile("gap_lua",
                        "Animation = { Frames = { { duration = 1, alpha = 0 }, { duration = 1 } } }");
            Animation animation;
            float alpha = 0.0f;
            animation.bindParameter<float>("alpha", &alpha);
            animation.load("gap_lua", "", "default");
        },
        "Failed to load animation parameter alpha(.|\n)*File:\n  animation");
}

// The first binding fixes the type of a name. A later one must match it, as both targets would
// share the same keys.
TEST(AnimationDeathTest, BindingAnotherTypeIsFatal) {
    QN_EXPECT_FATAL(
        {
            Animation animation;
            Vec2 pos;
            float alpha = 0.0f;
            animation.bindParameter<Vec2>("pos", &pos);
            animation.bindParameter<float>("pos", &alpha);
        },
        "Bad type specified");
}

// Asks an animation of one float "alpha" over one frame for a parameter's value.
template <typename T>
void askOneFrameOfAlpha(const char* name, int frame) {
    // The callers below each get one thing wrong, the type, the spelling of the name or the frame,
    // so the expected message can come from one check alone.
    Animation animation;
    animation.addParameter<float>("alpha");
    animation.addFrame(1.0f);
    animation.getParameterValue<T>(name, frame);
}

TEST(AnimationDeathTest, AskingForAnotherTypeIsFatal) {
    QN_EXPECT_FATAL(askOneFrameOfAlpha<Rect>("alpha", 0), "Bad type specified");
}

// Differs from the real name in its first letter alone, so it also shows that the lookup does not
// ignore case.
TEST(AnimationDeathTest, UnknownParameterNameIsFatal) {
    QN_EXPECT_FATAL(askOneFrameOfAlpha<float>("Alpha", 0), "Failed to find parameter with specified name");
}

TEST(AnimationDeathTest, FrameBeforeTheFirstIsFatal) {
    QN_EXPECT_FATAL(askOneFrameOfAlpha<float>("alpha", -1), "Bad frameid specified");
}

// Two frames give keys 0 and 1, so 2 is the first index out of range.
TEST(AnimationDeathTest, FramePastTheKeysIsFatal) {
    QN_EXPECT_FATAL(
        {
            Animation animation;
            animation.addParameter<Vec2>("pos");
            animation.addFrame(1.0f);
            animation.addFrame(1.0f);
            animation.getParameterValue<Vec2>("pos", 2);
        },
        "Bad frameid specified");
}

}  // namespace
