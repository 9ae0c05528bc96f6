#pragma once

#include <cstdint>

#include "platform/system_time.h"
#include "foundation/singleton.h"

namespace QN {

// Where the timers read time from: a counter and its ticks per second.
struct CounterSource {
    int64_t (*read)();
    int64_t (*frequency)();
};

// The system's monotonic counter.
CounterSource systemCounter();

// Measures the frame time, the one clock of animation and simulation. No thread is pinned
// for it: the monotonic counter agrees across processors, and the driver's threads that
// the main thread starts need every processor.
class TimerManager : public Singleton<TimerManager> {
public:
    static constexpr float kMaxDelta = 0.1f;

    explicit TimerManager(CounterSource counter = systemCounter());
    ~TimerManager() override;

    // Once per frame: the time since the previous update becomes the frame time.
    void update();
    // The frame time in seconds, at most 0.1, so a stall never makes the world jump.
    float getDelta() const;
    // The frame time as measured, without the cap.
    float getFrameTime() const { return mDelta; }

private:
    float mDelta = 0.0f;
    int64_t mStartCount = 0;
    int64_t mFrequency = 1;
    int64_t mLastCount = 0;
    // Set to 0 and read by nobody; kept for the record's shape.
    [[maybe_unused]] int64_t mUnused = 0;
    CounterSource mCounter;
};

// A stopwatch on the monotonic counter.
class QTimer {
public:
    QTimer();
    virtual ~QTimer() = default;

    // Restarts the stopwatch.
    void reset();
    // Seconds since the last reset.
    float getElapsed() const;

private:
    int64_t mStartCount = 0;
    int64_t mFrequency = 1;
    // Written at each reset and read by nobody; kept for the record's shape.
    int64_t mResetCount = 0;
};

}  // namespace QN
