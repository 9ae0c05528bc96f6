/*
 * Turns presses, drags and double-clicks into changes of a bound scale, position and offset.
 * During a drag the offset carries the movement, and the release adds it to the position and
 * limits the result. Zooms and requested moves just start tweens, so nothing eases until the owner
 * calls advanceTweens. An operation whose bound value is missing leaves that value out or does
 * nothing.
 */
#include "transformation_controller.h"

#include <cmath>

#include "foundation/config_manager.h"

namespace HOG {

namespace {

constexpr float kEpsilon = 1.1920929e-7f;

// Keeps the sign (zero counts as positive), limits the magnitude.
float clampMagnitude(float value, float limit) {
    const float magnitude = std::fabs(value) < limit ? std::fabs(value) : limit;
    return value < 0.0f ? -magnitude : magnitude;
}

}  // namespace

// The default action points at this object's own member, so a copied controller would call back
// into its source; copying is deleted in the class.
TransformationController::TransformationController()
    : mDoubleClickAction(&mDoubleClickFunction), mDoubleClickFunction(this, &TransformationController::toggleZoom) {}

float TransformationController::lap() {
    if (mStopwatchSeam != nullptr) return mStopwatchSeam->lap();
    // The time is read before the reset, which would lose it.
    const float elapsed = mStopwatch.getElapsed();
    mStopwatch.reset();
    return elapsed;
}

QN::Vector2<float> TransformationController::workspace() const {
    if (mWorkspaceSet) return mWorkspace;
    QN::ConfigManager* config = QN::ConfigManager::getInstancePtr();
    if (config == nullptr || config->getCurrentPlatform() == nullptr) return QN::Vector2<float>();
    return QN::Vector2<float>(config->getCurrentPlatform()->resolution);
}

bool TransformationController::handlePointer(const PointerInput& input) {
    if (mEnabled == 0) return false;

    if (input.leftReleased) {
        const float sinceLast = lap();
        // With a workspace 768 high the two releases may lie 115.2 apart. Without a configuration
        // the height is 0, and they must fall on the same point.
        const float reach = kDoubleClickReach * workspace().y;
        if (sinceLast <= mDoubleClickInterval && QN::Vector2<float>::distance(mLastRelease, input.pointer) <= reach) {
            // The release is taken even when no action is set.
            if (mDoubleClickAction != nullptr) mDoubleClickAction->call();
            return true;
        }
        mLastRelease = input.pointer;
    }

    mDragDelta = input.pointer - input.press;
    // A movement of (12, 16) has length 20 and is not yet a drag; it must exceed the threshold.
    const bool moved = mDragDelta.length() > kDragThreshold;
    if (input.leftPressed) mDragging = 1;
    if (mDragging == 0) return false;

    if (input.leftReleased && moved) {
        mDragging = 0;
        if (mPosition != nullptr) *mPosition += mDragDelta;
        if (mOffset != nullptr) *mOffset = QN::Vector2<float>();
        if (mPosition != nullptr) clampPosition(*mPosition);
        return true;
    }
    if (input.leftDown && moved) {
        if (mOffset != nullptr) *mOffset = mDragDelta;
        return true;
    }
    return false;
}

void TransformationController::clampPosition(QN::Vector2<float>& point) const {
    if (mScale == nullptr) return;
    const QN::Vector2<float> size = workspace();
    const float z = mBaseScale * *mScale;
    // For a width of 1024 and z = 2 the limit is (2048 - 1024) / 2 * 0.5 = 256, the pan at which
    // the picture's edge meets the screen's edge. At z = 1 it is 0, which holds the picture
    // centred.
    const float limitX = ((size.x * z - size.x) / z) * 0.5f;
    const float limitY = ((size.y * z - size.y) / z) * 0.5f;
    point.x = clampMagnitude(point.x, limitX);
    point.y = clampMagnitude(point.y, limitY);
}

void TransformationController::toggleZoom() {
    if (mScale == nullptr) return;
    // A scale of 1 or less goes to the zoomed scale, a larger one such as 1.5 goes back to 1.
    const float target = std::fabs(*mScale) - 1.0f < kEpsilon ? mZoomedScale : 1.0f;
    mScaleTween.begin(mScale, target, kZoomSeconds);
}

void TransformationController::moveTo(const QN::Vector2<float>& point, float seconds) {
    if (mPosition == nullptr || mOffset == nullptr) return;
    *mPosition += *mOffset;
    *mOffset = QN::Vector2<float>();
    // The goal is limited by the scale at this moment, not by the one a running zoom will reach.
    QN::Vector2<float> goal = point;
    clampPosition(goal);
    mPositionTween.begin(mPosition, goal, seconds);
}

void TransformationController::zoomTo(float scale, float seconds) {
    if (mScale == nullptr) return;
    mScaleTween.begin(mScale, scale, seconds);
}

void TransformationController::reset() {
    if (mScale == nullptr || mPosition == nullptr || mOffset == nullptr) return;
    // The three tweens share one duration, so scale, position and offset arrive together.
    mScaleTween.begin(mScale, 1.0f, kZoomSeconds);
    mPositionTween.begin(mPosition, QN::Vector2<float>(), kZoomSeconds);
    mOffsetTween.begin(mOffset, QN::Vector2<float>(), kZoomSeconds);
}

QN::Matrix3 makeZoomTransform(const QN::Vector2<float>& pan, float scale, const QN::Vector2<float>& workspace) {
    QN::Matrix3 toCentre;
    toCentre.setTranslation(pan.x - workspace.x / 2.0f, pan.y - workspace.y / 2.0f);
    QN::Matrix3 scaled;
    scaled.setScale(scale, scale);
    QN::Matrix3 back;
    back.setTranslation(workspace.x / 2.0f, workspace.y / 2.0f);
    // At scale 2 in a width of 1024, x = 612 goes to 100, 200 and then 712, while the centre 512
    // stays put. The pan is applied before the scaling, so a pan of 10 shifts the picture by 20.
    return toCentre * scaled * back;
}

}  // namespace HOG
