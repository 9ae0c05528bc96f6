#include "input/keyboard_device_base.h"

#include <cstring>

namespace QN {

namespace {
bool isDown(uint8_t state) { return (state & 0x80) != 0; }
// Shift, Ctrl and Alt, generic, left and right.
bool isModifier(int key) { return (key >= 0x10 && key <= 0x12) || (key >= 0xA0 && key <= 0xA5); }
}  // namespace

KeyboardDeviceBase::KeyboardDeviceBase() {
    std::memset(mKeyStates, 0, sizeof(mKeyStates));
    std::memset(mPreviousKeyStates, 0, sizeof(mPreviousKeyStates));
}

bool KeyboardDeviceBase::isKeyReleased(uint8_t key) const {
    return !isDown(mKeyStates[key]) && isDown(mPreviousKeyStates[key]);
}

uint8_t KeyboardDeviceBase::getPressedKey() const {
    // A modifier that goes down in the same frame as the key it modifies (a capital typed
    // quickly) must not hide that key: it counts only when it went down alone.
    uint8_t modifier = 0;
    for (int key = 0; key < kKeyCount; ++key) {
        if (!isDown(mKeyStates[key]) || isDown(mPreviousKeyStates[key])) continue;
        if (!isModifier(key)) return static_cast<uint8_t>(key);
        if (modifier == 0) modifier = static_cast<uint8_t>(key);
    }
    return modifier;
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
