// KeyboardDeviceWin: the keyboard device here, its key states and characters from the layer's input source.
#pragma once

#include "input/keyboard_device_base.h"

namespace QN {
namespace platform {
class IInputSource;
}

// The keyboard read from the system's key-state array.
class KeyboardDeviceWin : public KeyboardDeviceBase {
public:
    explicit KeyboardDeviceWin(platform::IInputSource* source) : mSource(source) {}

    // The previous states take the current ones; the current ones are read anew. The
    // mouse-button and cancel codes (1 to 3) are cleared, so clicks never count as keys.
    void update();

private:
    platform::IInputSource* mSource;
};

}  // namespace QN
