#pragma once

#include "keyboard_device_win.h"

namespace QN {

// The keyboard of this platform.
class KeyboardDevice : public KeyboardDeviceWin {
public:
    explicit KeyboardDevice(platform::IInputSource* source) : KeyboardDeviceWin(source) {}
};

}  // namespace QN
