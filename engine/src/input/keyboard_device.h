#pragma once

#include "input/keyboard_device_source.h"

namespace QN {

// The keyboard of this platform.
class KeyboardDevice : public KeyboardDeviceWin {
public:
    explicit KeyboardDevice(platform::IInputSource* source) : KeyboardDeviceWin(source) {}
};

}  // namespace QN
