/*
 * Tests frame timing and the stopwatch timer. Most frame tests replace the system counter with one
 * moved by hand, which makes elapsed times exact; the others sleep and check bounds. gTicks is
 * shared by the tests, so those that measure with it set it before building the timer, which takes
 * its starting point from it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/system_time.h"
#include "foundation/thread.h"
#include "foundation/timer_manager.h"

namespace {

// A counter the test moves by hand: 1000 ticks per second.
int64_t gTicks = 0;
int64_t fakeRead() { return gTicks; }
int64_t fakeFrequency() { return 1000; }
const QN::CounterSource kFakeCounter{&fakeRead, &fakeFrequency};

struct DeltaCase {
    // At 1000 ticks per second one tick is a millisecond, so 16 ticks make 0.016 s.
    int64_t ticks;
    float frameTime;
    float delta;
};

// Found by the test framework when it prints the parameter, so a failure shows the ticks and not
// raw bytes.
void PrintTo(const DeltaCase& c, std::ostream* os) { *os << c.ticks << " ms"; }

class TimerManagerDelta : public ::testing::TestWithParam<DeltaCase> {};

TEST_P(TimerManagerDelta, FrameTimeIsStoredAndCappedOnlyWhenRead) {
    // A start other than 0 shows that time is measured from construction and not from the
    // counter's origin.
    gTicks = 5000;
    QN::TimerManager timer(kFakeCounter);
    EXPECT_EQ(timer.getDelta(), 0.0f);
    gTicks += GetParam().ticks;
    timer.update();
    EXPECT_FLOAT_EQ(timer.getFrameTime(), GetParam().frameTime);
    // The delta is capped at 0.1 s while the frame time stays whole: 101 ticks give 0.101 and 0.1.
    EXPECT_FLOAT_EQ(timer.getDelta(), GetParam().delta);
}

INSTANTIATE_TEST_SUITE_P(TimerManager, TimerManagerDelta,
                         ::testing::Values(DeltaCase{0, 0.0f, 0.0f}, DeltaCase{16, 0.016f, 0.016f},
                                           DeltaCase{100, 0.1f, 0.1f}, DeltaCase{101, 0.101f, 0.1f},
                                           DeltaCase{2000, 2.0f, 0.1f}));

TEST(TimerManager, EachUpdateMeasuresFromThePreviousOne) {
    gTicks = 0;
    QN::TimerManager timer(kFakeCounter);
    gTicks = 2000;  // a two-second stall
    timer.update();
    EXPECT_FLOAT_EQ(timer.getFrameTime(), 2.0f);
    EXPECT_FLOAT_EQ(timer.getDelta(), 0.1f);
    gTicks = 2020;
    timer.update();
    // Measured from 2000 to 2020, hence 0.02 s. Neither the stall nor the part of it cut off by
    // the cap carries over.
    EXPECT_FLOAT_EQ(timer.getDelta(), 0.02f);
    EXPECT_EQ(QN::TimerManager::getInstance(), &timer);
}

TEST(TimerManager, LeavesItsThreadOnEveryProcessorItHad) {
    std::vector<int> before = QN::platform::currentThreadProcessors();
    ASSERT_FALSE(before.empty());
    {
        // The processor list is compared both while the timer lives and after it is gone, so a
        // thread left pinned by either step would fail.
        QN::TimerManager timer(kFakeCounter);
        EXPECT_EQ(QN::platform::currentThreadProcessors(), before);
    }
    EXPECT_EQ(QN::platform::currentThreadProcessors(), before);
}

TEST(TimerManager, RunsOnTheSystemCounter) {
    QN::TimerManager timer;
    QN::sleep(5);
    timer.update();
    EXPECT_GE(timer.getFrameTime(), 0.004f);
}

TEST(QTimer, MeasuresSinceTheLastReset) {
    QN::QTimer timer;
    QN::sleep(20);
    float first = timer.getElapsed();
    EXPECT_GE(first, 0.019f);
    timer.reset();
    // The earlier reading was at least 19 ms, so a smaller one now shows that the reset moved the
    // starting point.
    EXPECT_LT(timer.getElapsed(), first);
    EXPECT_GE(timer.getElapsed(), 0.0f);
}

}  // namespace
