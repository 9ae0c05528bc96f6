#include <gtest/gtest.h>

#include "input/keyboard_device.h"
#include "scripted_input_source.h"

namespace {

struct KeyFrame {
    std::vector<int> down;
    int pressed, released, held;
};

TEST(KeyboardDevice, EdgesOverScriptedFrames) {
    ScriptedInputSource source;
    QN::KeyboardDevice keyboard(&source);
    EXPECT_EQ(keyboard.getDownKey(), 0);

    // A held for three frames with B joining in the third, then each goes up.
    const KeyFrame frames[] = {
        {{0x41}, 0x41, 0, 0x41},
        {{0x41}, 0, 0, 0x41},
        {{0x41, 0x42}, 0x42, 0, 0x41},
        {{0x42}, 0, 0x41, 0x42},
        {{}, 0, 0x42, 0},
        {{}, 0, 0, 0},
    };
    int index = 0;
    for (const KeyFrame& f : frames) {
        source.frame.keys = f.down;
        keyboard.update();
        EXPECT_EQ(keyboard.getPressedKey(), f.pressed) << "frame " << index;
        EXPECT_EQ(keyboard.getReleasedKey(), f.released) << "frame " << index;
        EXPECT_EQ(keyboard.getDownKey(), f.held) << "frame " << index;
        ++index;
    }
}

TEST(KeyboardDevice, TwoKeysInOneFrameReportTheLowest) {
    ScriptedInputSource source;
    QN::KeyboardDevice keyboard(&source);
    source.frame.keys = {0x42, 0x41};
    keyboard.update();
    EXPECT_EQ(keyboard.getPressedKey(), 0x41);
    EXPECT_EQ(keyboard.getDownKey(), 0x41);
    // B went down in the same frame and is never reported as pressed.
    keyboard.update();
    EXPECT_EQ(keyboard.getPressedKey(), 0);
    source.frame.keys = {};
    keyboard.update();
    EXPECT_EQ(keyboard.getReleasedKey(), 0x41);
    EXPECT_TRUE(keyboard.isKeyReleased(0x42));
    EXPECT_FALSE(keyboard.isKeyReleased(0x43));
}

TEST(KeyboardDevice, AModifierGoingDownWithAKeyLeavesThatKeyPressed) {
    ScriptedInputSource source;
    QN::KeyboardDevice keyboard(&source);
    // Shift (generic and left) and A in one frame: A is the pressed key.
    source.frame.keys = {0x10, 0xA0, 0x41};
    keyboard.update();
    EXPECT_EQ(keyboard.getPressedKey(), 0x41);
    source.frame.keys = {};
    keyboard.update();
    // Alone, a modifier is the pressed key, the lowest first.
    source.frame.keys = {0xA2, 0x11};
    keyboard.update();
    EXPECT_EQ(keyboard.getPressedKey(), 0x11);
    // Held from before, it never hides the key that follows.
    source.frame.keys = {0xA2, 0x11, 0x42};
    keyboard.update();
    EXPECT_EQ(keyboard.getPressedKey(), 0x42);
}

TEST(KeyboardDevice, MouseButtonAndCancelCodesNeverCount) {
    ScriptedInputSource source;
    QN::KeyboardDevice keyboard(&source);
    source.frame.keys = {1, 2, 3};
    keyboard.update();
    EXPECT_EQ(keyboard.getPressedKey(), 0);
    EXPECT_EQ(keyboard.getDownKey(), 0);
    source.frame.keys = {1, 2, 3, 4};
    keyboard.update();
    EXPECT_EQ(keyboard.getPressedKey(), 4);
    source.frame.keys = {};
    keyboard.update();
    EXPECT_EQ(keyboard.getReleasedKey(), 4);
}

}  // namespace
