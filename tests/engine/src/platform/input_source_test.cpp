#include <gtest/gtest.h>

#include <SDL.h>

#include <sstream>
#include <string>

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

// The program's source keeps the button events of the window's pump: each transition is
// read once, oldest first, so a press and a release between two reads are both seen. With
// none waiting a read answers the system's state (here nothing pressed).
TEST(SdlMouseButtons, EveryTransitionBetweenReadsIsReadOnce) {
    struct Case {
        const char* name;
        // "L+" / "L-" / "R+" / "R-": a button event; "=LR": a read, each digit a button.
        const char* script;
    };
    const Case cases[] = {
        {"a tap inside one frame", "L+ L- =10 =00 =00"},
        {"a right tap", "R+ R- =01 =00"},
        {"both tapped together", "L+ R+ L- R- =11 =00"},
        {"released and pressed again while held", "L+ =10 L- L+ =00 =10 L- =00"},
        {"a repeated event counts once", "L+ L+ L- L- =10 =00"},
        // Nobody read for a long time: the oldest taps go, four are still played.
        {"a pile of taps", "L+ L- L+ L- L+ L- L+ L- L+ L- L+ L- =10 =00 =10 =00 =10 =00 =10 =00 =00"},
    };
    QN::platform::IInputSource* source = QN::platform::getSdlInputSource();
    for (const Case& c : cases) {
        std::istringstream steps(c.script);
        std::string step;
        int reads = 0;
        while (steps >> step) {
            if (step[0] == '=') {
                QN::platform::MouseState state;
                ASSERT_TRUE(source->readMouse(state));
                EXPECT_EQ(state.button0, step[1] == '1') << c.name << ", read " << reads;
                EXPECT_EQ(state.button1, step[2] == '1') << c.name << ", read " << reads;
                ++reads;
            } else {
                QN::platform::recordMouseButton(step[0] == 'L' ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT, step[1] == '+');
                // The middle button never reaches the two the game reads.
                QN::platform::recordMouseButton(SDL_BUTTON_MIDDLE, step[1] == '+');
            }
        }
    }
}

}  // namespace
