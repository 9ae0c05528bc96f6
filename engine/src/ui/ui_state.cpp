/*
 * Moves widget values to their end values over time. A state passes dt to its changes; an active
 * change gets from advance the share of the remaining distance to cover and step applies it, while
 * a negative share makes it finish on the exact end value. The state owns its changes and deletes
 * those it still holds when destroyed.
 */
#include "ui/ui_state.h"

#include <algorithm>
#include <cmath>

namespace QN {

namespace {

// Below this the remaining time counts as none.
constexpr float kEpsilon = 1.1920929e-7f;

// Integer division drops the fraction: from 0 to 10 with f = 127 gives 4. A small gap may stand
// still until finish sets the end value.
int moveChannel(int present, int end, int f) { return present + (end - present) * f / 255; }

}  // namespace

float UIState::IPropertyChange::advance(float dt) {
    mElapsed += dt;
    // The time left is taken after this step is counted. With duration 1 and dt 0.25 the shares
    // are 1/3, 1/2 and 1, which makes equal steps, and the fourth call returns -1.
    float remaining = std::max(mDuration - mElapsed, 0.0f);
    if (remaining < kEpsilon) return -1.0f;
    return std::clamp(std::min(remaining, dt) / remaining, 0.0f, 1.0f);
}

template <>
void UIState::PropertyChange<float>::step(float k) {
    *mTarget += (mEndValue - *mTarget) * k;
}

template <>
void UIState::PropertyChange<Vector2<float>>::step(float k) {
    *mTarget += (mEndValue - *mTarget) * k;
}

// Per channel in whole steps of the remaining distance, so channels may rise or fall but
// never pass their end value.
template <>
void UIState::PropertyChange<Color>::step(float k) {
    const int f = static_cast<int>(std::trunc(k * 255.0f));
    const Color& now = *mTarget;
    *mTarget = Color(moveChannel(now.getRed(), mEndValue.getRed(), f),
                     moveChannel(now.getGreen(), mEndValue.getGreen(), f),
                     moveChannel(now.getBlue(), mEndValue.getBlue(), f),
                     moveChannel(now.getAlpha(), mEndValue.getAlpha(), f));
}

UIState::~UIState() {
    for (IPropertyChange* change : mChanges) delete change;
}

void UIState::addChange(IPropertyChange* change) {
    if (change != nullptr) mChanges.push_back(change);
}

void UIState::update(float dt) {
    for (IPropertyChange* change : mChanges) change->update(dt);
}

void UIState::start() {
    for (IPropertyChange* change : mChanges) change->start();
}

void UIState::finish() {
    for (IPropertyChange* change : mChanges) change->finish();
}

}  // namespace QN
