// The mouse device: buttons, wheel and cursor position from the platform layer's input source.
#pragma once

#include <cstdint>

#include "foundation/vector2.h"

class Application;

namespace QN {
namespace platform {
class IInputSource;
}

// The system mouse: buttons and wheel from the device, the position from the cursor.
class MouseDevice {
public:
    // Opening the device or setting its format failing is fatal.
    MouseDevice(Application* application, platform::IInputSource* source);
    ~MouseDevice() = default;
    MouseDevice(const MouseDevice&) = delete;
    MouseDevice& operator=(const MouseDevice&) = delete;

    void update();

    // The position mapped into the workspace with the current window size.
    Vector2<int> getWorkspacePosition();
    Vector2<float> getWorkspacePositionF();
    Vector2<int> getWorkspacePressPosition();
    // The client position of the last poll.
    const Vector2<int>& getPosition() const { return mPosition; }
    const Vector2<int>& getPressPosition() const { return mPressPosition; }

    bool isLeftPressed() const { return mLeft != 0 && mPreviousLeft == 0; }
    bool isLeftReleased() const { return mLeft == 0 && mPreviousLeft != 0; }
    bool isLeftDown() const { return mLeft != 0; }
    bool isRightPressed() const { return mRight != 0 && mPreviousRight == 0; }
    bool isRightReleased() const { return mRight == 0 && mPreviousRight != 0; }
    bool isRightDown() const { return mRight != 0; }
    int getWheel() const { return mWheel; }
    // This frame's wheel movement: positive forward, negative backward, 0 none.
    int getWheelDelta() const { return mWheel; }

private:
    void clearState();

    [[maybe_unused]] Application* mApplication;  // the window comes through the input source
    Vector2<int> mPosition;
    Vector2<int> mWorkspacePosition;
    Vector2<int> mPressPosition;
    Vector2<int> mWorkspacePressPosition;
    uint8_t mLeft = 0;
    uint8_t mRight = 0;
    uint8_t mPreviousLeft = 0;
    uint8_t mPreviousRight = 0;
    int32_t mWheel = 0;
    platform::IInputSource* mDevice;
};

}  // namespace QN
