#include "input/keyboard_device_base.h"

#include <cstring>

namespace QN {

namespace {
bool isDown(uint8_t state) { return (state & 0x80) != 0; }
}  // namespace

KeyboardDeviceBase::KeyboardDeviceBase() {
    std::memset(mKeyStates, 0, sizeof(mKeyStates));
    std::memset(mPreviousKeyStates, 0, sizeof(mPreviousKeyStates));
}

bool KeyboardDeviceBase::isKeyReleased(uint8_t key) const {
    return !isDown(mKeyStates[key]) && isDown(mPreviousKeyStates[key]);
}

uint8_t KeyboardDeviceBase::getPressedKey() const {
    for (int key = 0; key < kKeyCount; ++key) {
        if (isDown(mKeyStates[key]) && !isDown(mPreviousKeyStates[key])) return static_cast<uint8_t>(key);
    }
    return 0;
}

uint8_t KeyboardDeviceBase::getReleasedKey() const {
    for (int key = 0; key < kKeyCount; ++key) {
        if (!isDown(mKeyStates[key]) && isDown(mPreviousKeyStates[key])) return static_cast<uint8_t>(key);
    }
    return 0;
}

uint8_t KeyboardDeviceBase::getDownKey() const {
    for (int key = 0; key < kKeyCount; ++key) {
        if (isDown(mKeyStates[key])) return static_cast<uint8_t>(key);
    }
    return 0;
}

}  // namespace QN
