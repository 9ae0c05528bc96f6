#pragma once

#include <cstdint>

#include "foundation/vector2.h"

namespace QN {

class UIWidget;

// The UI event code: the low 16 bits the kind, bits 16 and up a virtual-key code for the
// keyboard kinds.
enum UIEventType : uint32_t {
    kUIEventNone = 0,
    kUIEventLeftPressed = 1,
    kUIEventLeftHeld = 2,
    kUIEventLeftReleased = 3,
    kUIEventKeyPressed = 4,
    kUIEventKeyHeld = 5,
    kUIEventKeyReleased = 6,
    kUIEventWheelForward = 7,
    kUIEventWheelBackward = 8,
    kUIEventClick = 9,
};

inline uint32_t makeKeyEvent(UIEventType kind, uint8_t key) { return static_cast<uint32_t>(kind) | (uint32_t(key) << 16); }

// Turns each frame's input into one UI event for the widget trees and keeps what the
// widgets answered.
class UIController {
public:
    virtual ~UIController() = default;
    virtual void update() = 0;
    virtual void onWindowChanged(UIWidget* /*window*/) {}

    const Vector2<float>& getPointerPosition() const { return mPointerPosition; }
    const Vector2<float>& getPressPosition() const { return mPressPosition; }
    bool isPointerDown() const { return mPointerDown != 0; }
    // The OR of the widgets' answers to the last delivery.
    int getConsumed() const { return mConsumed; }
    void setPaused(bool paused) { mPaused = paused ? 1 : 0; }
    bool isPaused() const { return mPaused != 0; }

protected:
    Vector2<float> mPointerPosition;
    Vector2<float> mPressPosition;
    uint8_t mPointerDown = 0;
    int mConsumed = 0;
    uint8_t mPaused = 0;
};

// Mouse and keyboard of the input manager.
class UIPCController : public UIController {
public:
    void update() override;
    // Delivers the code, runs the queued commands and keeps the answers.
    void dispatchEvent(uint32_t code);
    int dispatchToWidget(uint32_t code, UIWidget* widget);
    void runQueuedCommands();

    // The pointer of the frame, for a delivery not driven by the input manager.
    void setPointer(const Vector2<float>& position, bool down) {
        mPointerPosition = position;
        mPointerDown = down ? 1 : 0;
    }
    void setPressPosition(const Vector2<float>& position) { mPressPosition = position; }

    // The frame's code from the input manager's devices; the pointer fields are updated.
    uint32_t readInput();
};

}  // namespace QN
