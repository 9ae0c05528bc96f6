// Pointer input turned into camera moves for a zoomable picture: a drag pans it, a
// double-click toggles between two zoom levels, and code can ask for eased moves. The
// values moved belong to the owner; the controller is bound to them.
#pragma once

#include <cstdint>

#include "foundation/function.h"
#include "foundation/matrix3.h"
#include "foundation/timer_manager.h"
#include "foundation/vector2.h"

namespace HOG {

// A linear ease of one bound value, advanced by its owner.
template <typename T>
struct Tween {
    T start{};
    T end{};
    T* target = nullptr;
    float duration = 0.0f;
    float elapsed = 0.0f;
    uint8_t active = 0;

    // From the target's current value.
    void begin(T* value, const T& goal, float seconds) {
        start = value != nullptr ? *value : T{};
        end = goal;
        target = value;
        duration = seconds;
        elapsed = 0.0f;
        active = 1;
    }
    void update(float dt) {
        if (active == 0) return;
        elapsed += dt;
        // A tween without duration jumps to its end (the ratio would be 0 / 0).
        float u = duration > 0.0f ? elapsed / duration : 1.0f;
        if (u > 1.0f) u = 1.0f;
        if (target != nullptr) *target = start * (1.0f - u) + end * u;
        if (elapsed > duration || duration <= 0.0f) active = 0;
    }
};
using FloatTween = Tween<float>;
using Vector2Tween = Tween<QN::Vector2<float>>;

// The part of a frame's input the controller reads, in the owner's coordinates.
struct PointerInput {
    QN::Vector2<float> pointer;
    QN::Vector2<float> press;
    bool leftPressed = false;
    bool leftReleased = false;
    bool leftDown = false;

    // From the game's input snapshot (or anything with its pointer and left-button fields).
    template <typename Snapshot>
    static PointerInput from(const Snapshot& s) {
        PointerInput input;
        input.pointer = QN::Vector2<float>(static_cast<float>(s.pointerX), static_cast<float>(s.pointerY));
        input.press = QN::Vector2<float>(static_cast<float>(s.pressX), static_cast<float>(s.pressY));
        input.leftPressed = s.leftPressed != 0;
        input.leftReleased = s.leftReleased != 0;
        input.leftDown = s.leftDown != 0;
        return input;
    }
};

class TransformationController {
public:
    static constexpr float kDoubleClickInterval = 0.25f;
    // Of the workspace height: how far apart the two releases of a double-click may be.
    static constexpr float kDoubleClickReach = 0.15f;
    static constexpr float kDragThreshold = 20.0f;
    static constexpr float kZoomSeconds = 0.25f;

    // The time between left releases. Tests put a fake one in.
    class Stopwatch {
    public:
        virtual ~Stopwatch() = default;
        // Seconds since the last lap, and a new lap begins.
        virtual float lap() = 0;
    };

    TransformationController();
    TransformationController(const TransformationController&) = delete;
    TransformationController& operator=(const TransformationController&) = delete;

    // True when the input was taken (a drag or a double-click). Any snapshot with the game
    // snapshot's pointer and left-button fields.
    template <typename Snapshot>
    bool handleInput(const Snapshot& snapshot) {
        return handlePointer(PointerInput::from(snapshot));
    }
    bool handlePointer(const PointerInput& input);

    void toggleZoom();
    void clampPosition(QN::Vector2<float>& point) const;
    void moveTo(const QN::Vector2<float>& point, float seconds);
    void zoomTo(float scale, float seconds);
    // Eases back to scale 1 and no pan.
    void reset();

    void bindScale(float* scale) { mScale = scale; }
    void bindPosition(QN::Vector2<float>* position) { mPosition = position; }
    void bindOffset(QN::Vector2<float>* offset) { mOffset = offset; }
    void setBaseScale(float scale) { mBaseScale = scale; }
    void setZoomedScale(float scale) { mZoomedScale = scale; }
    void setEnabled(bool enabled) { mEnabled = enabled ? 1 : 0; }
    bool isEnabled() const { return mEnabled != 0; }
    bool isDragging() const { return mDragging != 0; }
    // Forgets a press that might have become a drag (someone else took it).
    void clearDragging() { mDragging = 0; }
    // Null: the controller's own stopwatch.
    void setStopwatch(Stopwatch* stopwatch) { mStopwatchSeam = stopwatch; }
    // Null: a double-click does nothing.
    void setDoubleClickAction(QN::IFunction* action) { mDoubleClickAction = action; }
    // The workspace size the pan limits and the double-click reach are measured in; the
    // configured platform resolution unless set, (0,0) without a configuration.
    void setWorkspaceSize(const QN::Vector2<float>& size) {
        mWorkspace = size;
        mWorkspaceSet = true;
    }

    // The owner's frame: the scale tween and the two position tweens move on.
    void advanceTweens(float dt) {
        mScaleTween.update(dt);
        mPositionTween.update(dt);
        mOffsetTween.update(dt);
    }
    FloatTween& getScaleTween() { return mScaleTween; }
    Vector2Tween& getPositionTween() { return mPositionTween; }
    Vector2Tween& getOffsetTween() { return mOffsetTween; }
    const QN::Vector2<float>& getDragDelta() const { return mDragDelta; }

private:
    float lap();
    QN::Vector2<float> workspace() const;

    QN::QTimer mStopwatch;
    float mDoubleClickInterval = kDoubleClickInterval;
    QN::IFunction* mDoubleClickAction;
    QN::Function<TransformationController> mDoubleClickFunction;
    QN::Vector2<float> mLastRelease;
    QN::Vector2<float> mDragDelta;
    uint8_t mDragging = 0;
    float mBaseScale = 1.0f;
    float mZoomedScale = 2.0f;
    float* mScale = nullptr;
    QN::Vector2<float>* mPosition = nullptr;
    QN::Vector2<float>* mOffset = nullptr;
    FloatTween mScaleTween;
    Vector2Tween mPositionTween;
    Vector2Tween mOffsetTween;
    uint8_t mEnabled = 1;

    Stopwatch* mStopwatchSeam = nullptr;
    QN::Vector2<float> mWorkspace;
    bool mWorkspaceSet = false;
};

// The zoom of a screen of the workspace's size: moved by the pan less the centre, scaled
// about the origin, moved back to the centre (row vectors: applied left to right).
QN::Matrix3 makeZoomTransform(const QN::Vector2<float>& pan, float scale, const QN::Vector2<float>& workspace);

}  // namespace HOG
