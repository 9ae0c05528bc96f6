#include <gtest/gtest.h>

#include <SDL.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/input_source.h"

namespace {

TEST(VirtualKeys, ScancodesMapToWindowsCodes) {
    struct Case {
        SDL_Scancode scancode;
        int key;
    };
    const Case cases[] = {
        {SDL_SCANCODE_A, 0x41},      {SDL_SCANCODE_B, 0x42},       {SDL_SCANCODE_0, 0x30},
        {SDL_SCANCODE_9, 0x39},      {SDL_SCANCODE_RETURN, 0x0D},  {SDL_SCANCODE_ESCAPE, 0x1B},
        {SDL_SCANCODE_SPACE, 0x20},  {SDL_SCANCODE_BACKSPACE, 0x08}, {SDL_SCANCODE_LEFT, 0x25},
        {SDL_SCANCODE_F1, 0x70},     {SDL_SCANCODE_LSHIFT, 0xA0},  {SDL_SCANCODE_RCTRL, 0xA3},
        {SDL_SCANCODE_KP_5, 0x65},   {SDL_SCANCODE_DELETE, 0x2E},  {SDL_SCANCODE_MINUS, 0xBD},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QN::platform::virtualKeyFromScancode(c.scancode), c.key) << SDL_GetScancodeName(c.scancode);
    }
    EXPECT_EQ(QN::platform::virtualKeyFromScancode(SDL_SCANCODE_UNKNOWN), 0);
}

// The key a character is typed on, as tests type text: capitals and shifted punctuation
// have no key of their own, nor do other scripts' letters.
TEST(VirtualKeys, CharactersMapToTheirUnshiftedKeys) {
    struct Case {
        char32_t character;
        int key;
    };
    const Case cases[] = {{U'a', 0x41},  {U'z', 0x5A},  {U'0', 0x30}, {U'9', 0x39}, {U' ', 0x20},   {U'-', 0xBD},
                          {U'\\', 0xDC}, {U'\'', 0xDE}, {U'A', 0},    {U'!', 0},    {U'\u0444', 0}, {0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(QN::platform::virtualKeyFromCharacter(c.character), c.key) << static_cast<uint32_t>(c.character);
    }
}

TEST(VirtualKeys, TextProducedByAKeyIsItsCharacter) {
    QN::platform::IInputSource* source = QN::platform::getSdlInputSource();
    QN::platform::recordKeyDown(SDL_SCANCODE_A);
    QN::platform::recordTextInput("a");
    EXPECT_EQ(source->keyToChar(0x41), u'a');
    QN::platform::recordKeyDown(SDL_SCANCODE_E);
    QN::platform::recordTextInput("\xC3\xA9");  // é
    EXPECT_EQ(source->keyToChar(0x45), u'\u00E9');
    // A key that produced no text (a dead key, an arrow) gives 0.
    QN::platform::recordKeyDown(SDL_SCANCODE_A);
    EXPECT_EQ(source->keyToChar(0x41), 0);
    QN::platform::recordKeyDown(SDL_SCANCODE_LEFT);
    EXPECT_EQ(source->keyToChar(0x25), 0);
}

// A case of input events and reads, steps parted by spaces: "X+" / "X-" an event of
// button or key X going down or up, "=..." a read and what it sees.
struct ScriptCase {
    const char* name;
    const char* script;
};

// Plays a script: read(expected, index) for each read (the text after '='), else
// event(name, down).
template <class Event, class Read>
void playScript(const char* script, Event event, Read read) {
    std::istringstream steps(script);
    std::string step;
    int reads = 0;
    while (steps >> step) {
        if (step[0] == '=') {
            read(step.substr(1), reads++);
        } else {
            event(step[0], step[1] == '+');
        }
    }
}

// The program's source keeps the button events of the window's pump: each transition is
// read once, oldest first, so a press and a release between two reads are both seen. With
// none waiting a read answers the system's state (here nothing pressed).
TEST(SdlMouseButtons, EveryTransitionBetweenReadsIsReadOnce) {
    // Buttons L and R; a read "=LR" gives each button's state as a digit.
    const ScriptCase cases[] = {
        {"a tap inside one frame", "L+ L- =10 =00 =00"},
        {"a right tap", "R+ R- =01 =00"},
        {"both tapped together", "L+ R+ L- R- =11 =00"},
        {"released and pressed again while held", "L+ =10 L- L+ =00 =10 L- =00"},
        {"a repeated event counts once", "L+ L+ L- L- =10 =00"},
        // Nobody read for a long time: the oldest taps go, four are still played.
        {"a pile of taps", "L+ L- L+ L- L+ L- L+ L- L+ L- L+ L- =10 =00 =10 =00 =10 =00 =10 =00 =00"},
    };
    QN::platform::IInputSource* source = QN::platform::getSdlInputSource();
    for (const ScriptCase& c : cases) {
        playScript(
            c.script,
            [](char button, bool down) {
                QN::platform::recordMouseButton(button == 'L' ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT, down);
                // The middle button never reaches the two the game reads.
                QN::platform::recordMouseButton(SDL_BUTTON_MIDDLE, down);
            },
            [&](const std::string& expected, int read) {
                QN::platform::MouseState state;
                ASSERT_TRUE(source->readMouse(state)) << c.name << ", read " << read;
                EXPECT_EQ(state.button0, expected[0] == '1') << c.name << ", read " << read;
                EXPECT_EQ(state.button1, expected[1] == '1') << c.name << ", read " << read;
            });
    }
}

// Keys keep their transitions from the pump's events in the same way, each scancode its
// own, and a read answers them as the 256-entry array of virtual-key codes.
TEST(SdlKeys, EveryTransitionBetweenReadsIsReadOnce) {
    struct Key {
        char name;
        SDL_Scancode scancode;
        std::vector<int> codes;  // set while the key is down
    };
    const Key keys[] = {
        {'A', SDL_SCANCODE_A, {0x41}},
        {'B', SDL_SCANCODE_B, {0x42}},
        {'E', SDL_SCANCODE_RETURN, {0x0D}},
        {'K', SDL_SCANCODE_KP_ENTER, {0x0D}},
        {'S', SDL_SCANCODE_LSHIFT, {0xA0, 0x10}},
    };
    // A read "=AB" names the keys it sees down ("=" for none).
    const ScriptCase cases[] = {
        {"a tap inside one frame", "A+ A- =A = ="},
        {"two keys tapped together", "A+ B+ A- B- =AB ="},
        {"released and pressed again while held", "A+ =A A- A+ = =A A- ="},
        {"repeats of a held key count once", "A+ A+ A+ A- =A ="},
        {"a key tapped while another goes up", "A+ =A B+ B- A- =B ="},
        // Return goes up while keypad Enter still holds their shared code down.
        {"two keys of one code", "E+ =E K+ E- =K K- ="},
        {"a shift tap sets the generic code too", "S+ S- =S ="},
        // Nobody read for a long time: the oldest taps go, four are still played.
        {"a pile of taps", "A+ A- A+ A- A+ A- A+ A- A+ A- A+ A- =A = =A = =A = =A = ="},
    };
    QN::platform::IInputSource* source = QN::platform::getSdlInputSource();
    for (const ScriptCase& c : cases) {
        playScript(
            c.script,
            [&](char name, bool down) {
                for (const Key& key : keys) {
                    if (key.name == name) QN::platform::recordKey(key.scancode, down);
                }
            },
            [&](const std::string& expected, int read) {
                uint8_t want[256] = {};
                for (const Key& key : keys) {
                    if (expected.find(key.name) == std::string::npos) continue;
                    for (int code : key.codes) want[code] = 0x80;
                }
                uint8_t state[256];
                source->readKeyboard(state);
                for (int code = 0; code < 256; ++code) {
                    EXPECT_EQ(state[code] & 0x80, want[code]) << c.name << ", read " << read << ", key " << code;
                }
            });
    }
}

}  // namespace
