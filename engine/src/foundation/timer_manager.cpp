/*
 * Measures time as differences of a tick counter divided by its ticks per second. TimerManager
 * moves its last reading forward at each update, while QTimer keeps its starting point until
 * reset.
 */
#include "foundation/timer_manager.h"

#include <algorithm>

namespace QN {

CounterSource systemCounter() { return CounterSource{&platform::readCounter, &platform::counterFrequency}; }

TimerManager::TimerManager(CounterSource counter) : mCounter(counter) {
    mFrequency = mCounter.frequency();
    // Keeps the division in update away from zero and negative frequencies.
    if (mFrequency <= 0) mFrequency = 1;
    mStartCount = mCounter.read();
    mLastCount = mStartCount;
    mDelta = 0.0f;
}

TimerManager::~TimerManager() = default;

void TimerManager::update() {
    int64_t now = mCounter.read();
    // Subtracting as integers first keeps small differences exact even when the counter itself is
    // large.
    mDelta = static_cast<float>(now - mLastCount) / static_cast<float>(mFrequency);
    mLastCount = now;
}

float TimerManager::getDelta() const { return std::min(mDelta, kMaxDelta); }

QTimer::QTimer() { reset(); }

void QTimer::reset() {
    mFrequency = platform::counterFrequency();
    mStartCount = platform::readCounter();
    mResetCount = mStartCount;
}

float QTimer::getElapsed() const {
    return static_cast<float>(platform::readCounter() - mStartCount) / static_cast<float>(mFrequency);
}

}  // namespace QN
