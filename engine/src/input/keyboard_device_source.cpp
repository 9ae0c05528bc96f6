// KeyboardDeviceWin: the keyboard device here, its key states and characters from the layer's input source.
#include "input/keyboard_device_source.h"

#include <cstring>

#include "platform/input_source.h"

namespace QN {

void KeyboardDeviceWin::update() {
    std::memcpy(mPreviousKeyStates, mKeyStates, sizeof(mKeyStates));
    if (mSource != nullptr) {
        mSource->readKeyboard(mKeyStates);
    } else {
        std::memset(mKeyStates, 0, sizeof(mKeyStates));
    }
    mKeyStates[1] = 0;
    mKeyStates[2] = 0;
    mKeyStates[3] = 0;
}

}  // namespace QN
