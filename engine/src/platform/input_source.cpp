#include "platform/input_source.h"

#include <SDL.h>

#include <cstring>

#include "platform/window_handle_sdl.h"

namespace QN::platform {

namespace {

struct ScancodeKey {
    SDL_Scancode scancode;
    uint8_t key;
};

// Keys whose virtual-key code does not depend on the layout.
constexpr ScancodeKey kFixedKeys[] = {
    {SDL_SCANCODE_BACKSPACE, 0x08}, {SDL_SCANCODE_TAB, 0x09}, {SDL_SCANCODE_RETURN, 0x0D},
    {SDL_SCANCODE_KP_ENTER, 0x0D}, {SDL_SCANCODE_PAUSE, 0x13}, {SDL_SCANCODE_CAPSLOCK, 0x14},
    {SDL_SCANCODE_ESCAPE, 0x1B}, {SDL_SCANCODE_SPACE, 0x20}, {SDL_SCANCODE_PAGEUP, 0x21},
    {SDL_SCANCODE_PAGEDOWN, 0x22}, {SDL_SCANCODE_END, 0x23}, {SDL_SCANCODE_HOME, 0x24},
    {SDL_SCANCODE_LEFT, 0x25}, {SDL_SCANCODE_UP, 0x26}, {SDL_SCANCODE_RIGHT, 0x27},
    {SDL_SCANCODE_DOWN, 0x28}, {SDL_SCANCODE_PRINTSCREEN, 0x2C}, {SDL_SCANCODE_INSERT, 0x2D},
    {SDL_SCANCODE_DELETE, 0x2E}, {SDL_SCANCODE_LGUI, 0x5B}, {SDL_SCANCODE_RGUI, 0x5C},
    {SDL_SCANCODE_APPLICATION, 0x5D}, {SDL_SCANCODE_KP_0, 0x60}, {SDL_SCANCODE_KP_1, 0x61},
    {SDL_SCANCODE_KP_2, 0x62}, {SDL_SCANCODE_KP_3, 0x63}, {SDL_SCANCODE_KP_4, 0x64},
    {SDL_SCANCODE_KP_5, 0x65}, {SDL_SCANCODE_KP_6, 0x66}, {SDL_SCANCODE_KP_7, 0x67},
    {SDL_SCANCODE_KP_8, 0x68}, {SDL_SCANCODE_KP_9, 0x69}, {SDL_SCANCODE_KP_MULTIPLY, 0x6A},
    {SDL_SCANCODE_KP_PLUS, 0x6B}, {SDL_SCANCODE_KP_MINUS, 0x6D}, {SDL_SCANCODE_KP_PERIOD, 0x6E},
    {SDL_SCANCODE_KP_DIVIDE, 0x6F}, {SDL_SCANCODE_F1, 0x70}, {SDL_SCANCODE_F2, 0x71},
    {SDL_SCANCODE_F3, 0x72}, {SDL_SCANCODE_F4, 0x73}, {SDL_SCANCODE_F5, 0x74},
    {SDL_SCANCODE_F6, 0x75}, {SDL_SCANCODE_F7, 0x76}, {SDL_SCANCODE_F8, 0x77},
    {SDL_SCANCODE_F9, 0x78}, {SDL_SCANCODE_F10, 0x79}, {SDL_SCANCODE_F11, 0x7A},
    {SDL_SCANCODE_F12, 0x7B}, {SDL_SCANCODE_NUMLOCKCLEAR, 0x90}, {SDL_SCANCODE_SCROLLLOCK, 0x91},
    {SDL_SCANCODE_LSHIFT, 0xA0}, {SDL_SCANCODE_RSHIFT, 0xA1}, {SDL_SCANCODE_LCTRL, 0xA2},
    {SDL_SCANCODE_RCTRL, 0xA3}, {SDL_SCANCODE_LALT, 0xA4}, {SDL_SCANCODE_RALT, 0xA5},
    {SDL_SCANCODE_NONUSBACKSLASH, 0xE2},
};

// The layout-independent fallback for character keys (US positions).
uint8_t keyFromPosition(SDL_Scancode scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return static_cast<uint8_t>('A' + (scancode - SDL_SCANCODE_A));
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return static_cast<uint8_t>('1' + (scancode - SDL_SCANCODE_1));
    if (scancode == SDL_SCANCODE_0) return '0';
    switch (scancode) {
    case SDL_SCANCODE_SEMICOLON: return 0xBA;
    case SDL_SCANCODE_EQUALS: return 0xBB;
    case SDL_SCANCODE_COMMA: return 0xBC;
    case SDL_SCANCODE_MINUS: return 0xBD;
    case SDL_SCANCODE_PERIOD: return 0xBE;
    case SDL_SCANCODE_SLASH: return 0xBF;
    case SDL_SCANCODE_GRAVE: return 0xC0;
    case SDL_SCANCODE_LEFTBRACKET: return 0xDB;
    case SDL_SCANCODE_BACKSLASH: return 0xDC;
    case SDL_SCANCODE_RIGHTBRACKET: return 0xDD;
    case SDL_SCANCODE_APOSTROPHE: return 0xDE;
    default: return 0;
    }
}

// Decodes the first UTF-8 sequence into one UTF-16 unit (0 for none or a non-BMP character).
char16_t firstUnit(const char* utf8) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(utf8);
    if (s[0] == 0) return 0;
    if (s[0] < 0x80) return s[0];
    if ((s[0] & 0xE0) == 0xC0 && (s[1] & 0xC0) == 0x80) return static_cast<char16_t>(((s[0] & 0x1F) << 6) | (s[1] & 0x3F));
    if ((s[0] & 0xF0) == 0xE0 && (s[1] & 0xC0) == 0x80 && (s[2] & 0xC0) == 0x80) {
        return static_cast<char16_t>(((s[0] & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F));
    }
    return 0;
}

// One button's or key's transitions from the events that no read has reported yet, oldest
// first. A press and a release between two reads (a tap shorter than a frame) are both
// seen: down at this read, up at the next.
class PendingTransitions {
public:
    void record(bool down) {
        const bool last = mCount > 0 ? mStates[mCount - 1] : mReported;
        if (down == last) return;
        // Events pile up only while nobody reads; the oldest press and release go first, so
        // the states still alternate.
        if (mCount == kCapacity) drop(2);
        mStates[mCount++] = down;
    }
    // The oldest transition not read yet, else the system's state of now.
    bool read(bool live) {
        if (mCount > 0) {
            mReported = mStates[0];
            drop(1);
        } else {
            mReported = live;
        }
        return mReported;
    }

private:
    static constexpr int kCapacity = 8;

    void drop(int count) {
        for (int i = count; i < mCount; ++i) mStates[i - count] = mStates[i];
        mCount -= count;
    }

    bool mStates[kCapacity] = {};
    int mCount = 0;
    bool mReported = false;
};

class SdlInputSource : public IInputSource {
public:
    bool initialise() override { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
    bool openMouse() override { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
    bool setMouseDataFormat() override { return true; }
    bool acquireMouse() override { return true; }

    bool readMouse(MouseState& state) override {
        Uint32 buttons = 0;
        if (mWindow != nullptr && SDL_GetMouseFocus() != mWindow) {
            // Outside the window SDL's own state is stale: ask the system.
            int gx = 0, gy = 0;
            buttons = SDL_GetGlobalMouseState(&gx, &gy);
        } else {
            buttons = SDL_GetMouseState(nullptr, nullptr);
        }
        // SDL reports logical buttons: the system's swap is already applied.
        state.button0 = mButtons[0].read((buttons & SDL_BUTTON_LMASK) != 0);
        state.button1 = mButtons[1].read((buttons & SDL_BUTTON_RMASK) != 0);
        state.wheel = mWheel * 120;
        mWheel = 0;
        return true;
    }

    bool areMouseButtonsSwapped() override { return false; }

    void getCursorClientPosition(int& x, int& y) override {
        x = y = 0;
        if (mWindow != nullptr && SDL_GetMouseFocus() != mWindow) {
            int gx = 0, gy = 0, wx = 0, wy = 0;
            SDL_GetGlobalMouseState(&gx, &gy);
            SDL_GetWindowPosition(mWindow, &wx, &wy);
            x = gx - wx;
            y = gy - wy;
            return;
        }
        SDL_GetMouseState(&x, &y);
    }

    void readKeyboard(uint8_t state[256]) override {
        std::memset(state, 0, 256);
        int count = 0;
        const Uint8* keys = SDL_GetKeyboardState(&count);
        if (count > SDL_NUM_SCANCODES) count = SDL_NUM_SCANCODES;
        for (int scancode = 0; scancode < count; ++scancode) {
            if (!mKeys[scancode].read(keys[scancode] != 0)) continue;
            uint8_t key = virtualKeyFromScancode(scancode);
            if (key == 0) continue;
            state[key] |= 0x80;
            // The generic modifier codes follow their left and right keys.
            if (key == 0xA0 || key == 0xA1) state[0x10] |= 0x80;
            if (key == 0xA2 || key == 0xA3) state[0x11] |= 0x80;
            if (key == 0xA4 || key == 0xA5) state[0x12] |= 0x80;
        }
        SDL_Keymod mod = SDL_GetModState();
        if ((mod & KMOD_CAPS) != 0) state[0x14] |= 0x01;
        if ((mod & KMOD_NUM) != 0) state[0x90] |= 0x01;
    }

    char16_t keyToChar(uint8_t virtualKey) override { return mCharacters[virtualKey]; }

    void key(int scancode, bool down) {
        if (scancode > 0 && scancode < SDL_NUM_SCANCODES) mKeys[scancode].record(down);
    }
    void keyDown(int scancode) {
        mLastKey = virtualKeyFromScancode(scancode);
        if (mLastKey != 0) mCharacters[mLastKey] = 0;
    }
    void textInput(const char* utf8) {
        if (mLastKey != 0) mCharacters[mLastKey] = firstUnit(utf8);
        mLastKey = 0;
    }
    void wheel(int notches) { mWheel += notches; }
    void button(int sdlButton, bool down) {
        if (sdlButton == SDL_BUTTON_LEFT) mButtons[0].record(down);
        if (sdlButton == SDL_BUTTON_RIGHT) mButtons[1].record(down);
    }
    void setWindow(SDL_Window* window) { mWindow = window; }

private:
    SDL_Window* mWindow = nullptr;
    int mWheel = 0;
    PendingTransitions mButtons[2];
    // By scancode: keys that share a virtual-key code (the two Enters, the Shifts' generic one)
    // each keep their own, so one going up leaves the code down while the other is held.
    PendingTransitions mKeys[SDL_NUM_SCANCODES];
    uint8_t mLastKey = 0;
    char16_t mCharacters[256] = {};
};

SdlInputSource& sdlSource() {
    static SdlInputSource source;
    return source;
}

}  // namespace

IInputSource* getSdlInputSource() { return &sdlSource(); }
void setInputWindow(WindowHandle window) {
    sdlSource().setWindow(sdlWindow(window));
    if (window != nullptr) SDL_StartTextInput();
}
void recordKeyDown(int scancode) { sdlSource().keyDown(scancode); }
void recordKey(int scancode, bool down) { sdlSource().key(scancode, down); }
void recordTextInput(const char* utf8) { sdlSource().textInput(utf8); }
void recordWheel(int notches) { sdlSource().wheel(notches); }
void recordMouseButton(int sdlButton, bool down) { sdlSource().button(sdlButton, down); }

uint8_t virtualKeyFromScancode(int scancode) {
    for (const ScancodeKey& entry : kFixedKeys) {
        if (entry.scancode == scancode) return entry.key;
    }
    SDL_Scancode code = static_cast<SDL_Scancode>(scancode);
    // Character keys by the character they produce on the current layout; the space has
    // its fixed code above.
    const SDL_Keycode key = SDL_GetKeyFromScancode(code);
    uint8_t byCharacter = key > 0 && key != ' ' ? virtualKeyFromCharacter(static_cast<char32_t>(key)) : 0;
    if (byCharacter != 0) return byCharacter;
    return keyFromPosition(code);
}

uint8_t virtualKeyFromCharacter(char32_t character) {
    if (character >= 'a' && character <= 'z') return static_cast<uint8_t>('A' + (character - 'a'));
    if (character >= '0' && character <= '9') return static_cast<uint8_t>(character);
    switch (character) {
    case ' ':
        return 0x20;
    case ';':
        return 0xBA;
    case '=':
        return 0xBB;
    case ',':
        return 0xBC;
    case '-':
        return 0xBD;
    case '.':
        return 0xBE;
    case '/':
        return 0xBF;
    case '`':
        return 0xC0;
    case '[':
        return 0xDB;
    case '\\':
        return 0xDC;
    case ']':
        return 0xDD;
    case '\'':
        return 0xDE;
    default:
        return 0;
    }
}

}  // namespace QN::platform
