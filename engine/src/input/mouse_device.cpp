// The mouse device: buttons, wheel and cursor position from the platform layer's input source.
#include "input/mouse_device.h"

#include "foundation/config_manager.h"
#include "foundation/fatal_error.h"
#include "platform/input_source.h"

namespace QN {

namespace {
// Uses the mapping in force at the moment of the call, so ConfigManager must exist before a
// MouseDevice is constructed.
Vector2<int> toWorkspace(const Vector2<int>& point) {
    return ConfigManager::getInstance()->windowToWorkspace(point);
}
}  // namespace

MouseDevice::MouseDevice(Application* application, platform::IInputSource* source)
    : mApplication(application), mDevice(source) {
    // The null test comes first and short-circuits, so openMouse is called only on a real source.
    if (mDevice == nullptr || !mDevice->openMouse()) {
        reportAssert("QN", "Failed to create DirectInput Mouse Device.", "mouse_device_win", 22);
    }
    if (!mDevice->setMouseDataFormat()) {
        reportAssert("QN", "Failed to set DirectInput mouse device data format.", "mouse_device_win", 25);
    }
    clearState();
}

void MouseDevice::clearState() {
    mLeft = mRight = 0;
    mPreviousLeft = mPreviousRight = 0;
    mPosition = Vector2<int>(0, 0);
    mPressPosition = Vector2<int>(0, 0);
    mWorkspacePosition = toWorkspace(mPosition);
    mWheel = 0;
}

void MouseDevice::update() {
    // Saved before the new read, since pressed and released are found by comparing the two polls.
    mPreviousLeft = mLeft;
    mPreviousRight = mRight;
    mLeft = mRight = 0;

    platform::MouseState state;
    mDevice->acquireMouse();
    bool read = mDevice->readMouse(state);
    if (!read) {
        // Lost to another user of the device: take it back for the next poll. This poll
        // counts as nothing pressed and no wheel movement.
        mDevice->acquireMouse();
        // Drops anything the failed read may have written. A button held through such a poll shows
        // up as released, then as pressed again once reading works.
        state = platform::MouseState();
    }
    mLeft = state.button0 ? 1 : 0;
    mRight = state.button1 ? 1 : 0;
    // Swapped before the press test below, so the rest of the class sees logical buttons: with
    // swapping on, button0 alone ends as mLeft 0 and mRight 1.
    if (mDevice->areMouseButtonsSwapped()) {
        uint8_t swap = mLeft;
        mLeft = mRight;
        mRight = swap;
    }

    int x = 0, y = 0;
    mDevice->getCursorClientPosition(x, y);
    mPosition = Vector2<int>(x, y);
    mWheel = state.wheel;

    // Must follow both the button and the position updates. The press position then stays put
    // while the button is held, which gives the start of a drag.
    if (isLeftPressed() || isRightPressed()) mPressPosition = mPosition;
}

Vector2<int> MouseDevice::getWorkspacePosition() {
    mWorkspacePosition = toWorkspace(mPosition);
    return mWorkspacePosition;
}

// Converts the integer result, so no fraction of a workspace unit is gained.
Vector2<float> MouseDevice::getWorkspacePositionF() { return Vector2<float>(getWorkspacePosition()); }

// Maps the stored client point afresh on each call, so an old press follows a changed window size.
Vector2<int> MouseDevice::getWorkspacePressPosition() {
    mWorkspacePressPosition = toWorkspace(mPressPosition);
    return mWorkspacePressPosition;
}

}  // namespace QN
