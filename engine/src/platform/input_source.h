#pragma once

#include <cstdint>

#include "platform/window_handle.h"

namespace QN::platform {

// One read of the system mouse: the two physical buttons and the wheel movement since the
// previous read (120 per notch, positive away from the user).
struct MouseState {
    bool button0 = false;
    bool button1 = false;
    int wheel = 0;
};

// Where the input devices read the system's state. The SDL source serves the program;
// tests script their own.
class IInputSource {
public:
    virtual ~IInputSource() = default;
    // The input system as a whole; false when it is not available.
    virtual bool initialise() = 0;
    // The system mouse device, then its state format; false when refused.
    virtual bool openMouse() = 0;
    virtual bool setMouseDataFormat() = 0;
    virtual bool acquireMouse() = 0;
    // False when the device was lost; the state is then left alone.
    virtual bool readMouse(MouseState& state) = 0;
    // The system setting that makes the physical right button the primary one.
    virtual bool areMouseButtonsSwapped() = 0;
    // The cursor position relative to the main window's client area, in pixels.
    virtual void getCursorClientPosition(int& x, int& y) = 0;
    // 256 entries by Windows virtual-key code, bit 7 set while the key is down.
    virtual void readKeyboard(uint8_t state[256]) = 0;
    // The UTF-16 unit the key produced when last pressed, 0 when it produced none.
    virtual char16_t keyToChar(uint8_t virtualKey) = 0;
};

// The program's source on SDL. Events reach it through the window's event pump.
IInputSource* getSdlInputSource();
void setInputWindow(WindowHandle window);

// Called by the window's event pump.
// An SDL scancode going down or up.
void recordKey(int scancode, bool down);
// A key going down: the text input that follows is its character.
void recordKeyDown(int scancode);
void recordTextInput(const char* utf8);
void recordWheel(int notches);
// An SDL button number (SDL_BUTTON_LEFT, ...) going down or up.
void recordMouseButton(int sdlButton, bool down);

// Virtual-key code of an SDL scancode under the current layout (0 when it has none).
uint8_t virtualKeyFromScancode(int scancode);
// Virtual-key code of the key that types the character unshifted on a US layout: letters
// (lower case), digits, the space and the punctuation keys; 0 for any other character.
uint8_t virtualKeyFromCharacter(char32_t character);

}  // namespace QN::platform
