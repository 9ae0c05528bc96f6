#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/input_source.h"

// An input source whose state the test writes before each poll.
class ScriptedInputSource : public QN::platform::IInputSource {
public:
    struct Frame {
        bool button0 = false;
        bool button1 = false;
        int wheel = 0;
        int x = 0, y = 0;
        bool lost = false;              // the device read fails this poll
        std::vector<int> keys;          // virtual-key codes held down
    };

    Frame frame;
    bool initialiseResult = true;
    bool openResult = true;
    bool formatResult = true;
    bool swapped = false;
    int mouseReads = 0;
    int keyboardReads = 0;
    int acquires = 0;
    // When set, the character of every key; otherwise each key's own in characters.
    char16_t character = 0;
    // What each virtual key typed when last pressed, as the platform's text input leaves it.
    char16_t characters[256] = {};

    bool initialise() override { return initialiseResult; }
    bool openMouse() override { return openResult; }
    bool setMouseDataFormat() override { return formatResult; }
    bool acquireMouse() override {
        ++acquires;
        return true;
    }
    bool readMouse(QN::platform::MouseState& state) override {
        ++mouseReads;
        if (frame.lost) return false;
        state.button0 = frame.button0;
        state.button1 = frame.button1;
        state.wheel = frame.wheel;
        return true;
    }
    bool areMouseButtonsSwapped() override { return swapped; }
    void getCursorClientPosition(int& x, int& y) override {
        x = frame.x;
        y = frame.y;
    }
    void readKeyboard(uint8_t state[256]) override {
        ++keyboardReads;
        std::memset(state, 0, 256);
        for (int key : frame.keys) state[key] |= 0x80;
    }
    char16_t keyToChar(uint8_t key) override { return character != 0 ? character : characters[key]; }

    // One frame of typing: the keys held, and the character the key going down produced.
    struct TypingFrame {
        std::vector<int> keys;
        int key = 0;
        char16_t character = 0;
    };
    // The frames that type text as the platform layer reports it: each UTF-16 unit on its
    // key, which goes down with the character its text input produced; a capital with Shift
    // held around it. A character without a key of its own on a US layout comes from the
    // key A, where another layout puts its letters.
    static std::vector<TypingFrame> typingFrames(const std::u16string& text) {
        constexpr int kShift = 0x10, kLeftShift = 0xA0;
        std::vector<TypingFrame> frames;
        for (const char16_t unit : text) {
            const bool capital = unit >= u'A' && unit <= u'Z';
            uint8_t key = QN::platform::virtualKeyFromCharacter(capital ? unit - u'A' + u'a' : unit);
            if (key == 0) key = 'A';
            if (capital) {
                frames.push_back({{kShift, kLeftShift}});
                frames.push_back({{kShift, kLeftShift, key}, key, unit});
                frames.push_back({{kShift, kLeftShift}});
            } else {
                frames.push_back({{key}, key, unit});
            }
            frames.push_back({});
        }
        return frames;
    }
    // The frame's keys held, and its key's character as the text input leaves it.
    void hold(const TypingFrame& typing) {
        if (typing.key != 0) characters[typing.key] = typing.character;
        frame.keys = typing.keys;
    }
};
