#pragma once

#include <cstdint>

struct SDL_Window;

namespace QN::platform {

// One poll of the system mouse: client position, the two buttons and the wheel
// movement since the previous poll (120 per notch, positive away from the user).
struct MouseSnapshot {
    bool ok = true;  // false when the device could not be read this poll
    int x = 0, y = 0;
    bool primary = false, secondary = false;
    int wheel = 0;
};

// Where the input devices read the system's state. The SDL source serves the program;
// tests script their own.
class IInputSource {
public:
    virtual ~IInputSource() = default;
    virtual bool openMouse() = 0;
    virtual bool openKeyboard() = 0;
    virtual MouseSnapshot readMouse() = 0;
    // 256 entries by Windows virtual-key code, bit 7 set while the key is down.
    virtual void readKeyboard(uint8_t state[256]) = 0;
    // The UTF-16 unit the key produced when last pressed, 0 when it produced none.
    virtual char16_t keyToChar(uint8_t virtualKey) = 0;
};

// The program's source on SDL. Events reach it through the window's event pump.
IInputSource* getSdlInputSource();
void setInputWindow(SDL_Window* window);

// Called by the window's event pump.
void recordKeyDown(int scancode);
void recordTextInput(const char* utf8);
void recordWheel(int notches);

// Virtual-key code of an SDL scancode under the current layout (0 when it has none).
uint8_t virtualKeyFromScancode(int scancode);

}  // namespace QN::platform
