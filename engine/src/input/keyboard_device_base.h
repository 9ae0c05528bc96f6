#pragma once

#include <cstdint>

namespace QN {

// The key states of this poll and the one before, by Windows virtual-key code (bit 7 =
// down). Queries scan the codes upward, so of several keys the lowest code is reported.
class KeyboardDeviceBase {
public:
    static constexpr int kKeyCount = 256;

    KeyboardDeviceBase();
    virtual ~KeyboardDeviceBase() = default;

    bool isKeyReleased(uint8_t key) const;
    // The lowest key that went down in this poll, or 0.
    uint8_t getPressedKey() const;
    // The lowest key that went up in this poll, or 0.
    uint8_t getReleasedKey() const;
    // The lowest key held down, or 0.
    uint8_t getDownKey() const;

    const uint8_t* getKeyStates() const { return mKeyStates; }

protected:
    uint8_t mKeyStates[kKeyCount];
    uint8_t mPreviousKeyStates[kKeyCount];
};

}  // namespace QN
