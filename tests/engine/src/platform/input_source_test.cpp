#include <gtest/gtest.h>

#include <SDL.h>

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

}  // namespace
