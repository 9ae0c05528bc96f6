// Tests of the input manager and its mouse and keyboard devices, fed by a scripted input source.
#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/config_manager.h"
#include "fatal_test.h"
#include "content_io/file_system.h"
#include "input/input_manager.h"
#include "input/keyboard_device.h"
#include "foundation/log_system.h"
#include "input/mouse_device.h"
#include "scripted_input_source.h"

namespace {

// The demo platform (1366 x 768) in a window of the given size.
class InputDevicesTest : public ::testing::Test {
protected:
    // The content directory is set before the file system is created. The window size is
    // registered by address, so a test resizes the window just by assigning mWidth and mHeight.
    void SetUp() override {
        QN::FileSystem::setContentDirectory(QN_TEST_MEDIA_DIR);
        mFileSystem = new QN::FileSystem();
        mConfig = new QN::ConfigManager();
        QN::setWindowClientSizeSource(&mWidth, &mHeight);
        mInput = new QN::InputManager(nullptr, &mSource);
        mInput->initDevices();
    }
    // Undoes SetUp in reverse. The size source must be cleared because it points into this
    // fixture, which is about to be destroyed.
    void TearDown() override {
        delete mInput;
        QN::setWindowClientSizeSource(nullptr, nullptr);
        delete mConfig;
        delete mFileSystem;
    }

    // Plays one frame: sets the physical buttons and the window position, then updates the devices
    // once. The wheel, the keys and the lost flag keep what the test last put into the frame.
    void poll(bool left, bool right, int x, int y) {
        mSource.frame.button0 = left;
        mSource.frame.button1 = right;
        mSource.frame.x = x;
        mSource.frame.y = y;
        mInput->update();
    }

    // Asked anew each time, since a test may replace mInput.
    QN::MouseDevice* mouse() { return mInput->getMouse(); }

    QN::LogSystem mLog;
    QN::FileSystem* mFileSystem = nullptr;
    QN::ConfigManager* mConfig = nullptr;
    QN::InputManager* mInput = nullptr;
    // mInput holds a pointer to it. TearDown deletes the manager first, while the members are
    // still there.
    ScriptedInputSource mSource;
    int32_t mWidth = 1366;
    int32_t mHeight = 768;
};

TEST_F(InputDevicesTest, LeftButtonHeldForThreeFrames) {
    struct Step {
        bool down;
        bool pressed, released, held;
    };
    // Pressed and released each last a single update, while held stays true from the first frame
    // to the last one with the button down. The fifth step shows that released goes away again.
    const Step steps[] = {
        {true, true, false, true},   {true, false, false, true}, {true, false, false, true},
        {false, false, true, false}, {false, false, false, false},
    };
    int index = 0;
    for (const Step& s : steps) {
        poll(s.down, false, 10, 10);
        EXPECT_EQ(mouse()->isLeftPressed(), s.pressed) << index;
        EXPECT_EQ(mouse()->isLeftReleased(), s.released) << index;
        EXPECT_EQ(mouse()->isLeftDown(), s.held) << index;
        EXPECT_EQ(QN::isLeftButtonPressed(), s.pressed) << index;
        EXPECT_EQ(QN::isLeftButtonDown(), s.held) << index;
        EXPECT_FALSE(mouse()->isRightDown());
        ++index;
    }
    // Clicks never reach the keyboard as keys.
    EXPECT_EQ(mInput->getKeyboard()->getDownKey(), 0);
}

TEST_F(InputDevicesTest, PressPositionStaysWhileDragging) {
    poll(false, false, 100, 200);
    // The press position comes from the same frame in which the button goes down: 110, not the 100
    // of the frame before.
    poll(true, false, 110, 210);
    EXPECT_EQ(mouse()->getPressPosition().x, 110);
    poll(true, false, 300, 400);
    poll(true, false, 500, 600);
    EXPECT_EQ(mouse()->getPosition().x, 500);
    EXPECT_EQ(mouse()->getPressPosition().x, 110);
    EXPECT_EQ(mouse()->getPressPosition().y, 210);
    // The right button going down takes a new one.
    poll(true, true, 700, 500);
    EXPECT_EQ(mouse()->getPressPosition().x, 700);
    EXPECT_TRUE(QN::isRightButtonPressed());
}

TEST_F(InputDevicesTest, SwappedButtonsMakeThePhysicalRightThePrimary) {
    mSource.swapped = true;
    // Only physical button 1 is down. With the swap it counts as the left one, and the right must
    // stay up.
    poll(false, true, 0, 0);
    EXPECT_TRUE(mouse()->isLeftPressed());
    EXPECT_FALSE(mouse()->isRightDown());
}

TEST_F(InputDevicesTest, LostDeviceCountsAsNothingAndIsAcquiredAgain) {
    mSource.frame.wheel = 120;
    poll(true, false, 5, 5);
    EXPECT_EQ(mouse()->getWheel(), 120);
    // Counted here so that the acquires made while setting up and in the first poll are left out.
    // The lost frame must add exactly two.
    int acquires = mSource.acquires;
    mSource.frame.lost = true;
    // Both buttons are passed as down, yet a lost frame counts them as up, so the left button,
    // held before, is reported as released. The wheel reads 0 although the frame still says 120.
    // The position is still taken.
    poll(true, true, 7, 9);
    EXPECT_FALSE(mouse()->isLeftDown());
    EXPECT_TRUE(mouse()->isLeftReleased());
    EXPECT_EQ(mouse()->getWheel(), 0);
    EXPECT_EQ(mouse()->getPosition().x, 7);
    EXPECT_EQ(mSource.acquires, acquires + 2);
}

TEST_F(InputDevicesTest, WorkspaceMappingInALetterboxedWindow) {
    // Fit type 0 in 1024 x 768: the content is 1024 x 575.7 at (0, 96.1).
    mConfig->getCurrentPlatform()->fitType = 0;
    mWidth = 1024;
    mHeight = 768;
    // The scale is 1024 / 1366, about 0.75. The window's centre must map to the workspace's
    // centre: 512 x 1366 / 1024 = 683, and (384 - 96.1) / 0.75 is about 384.
    poll(false, false, 512, 384);
    QN::Vector2<int> p = mouse()->getWorkspacePosition();
    EXPECT_EQ(p.x, 683);
    EXPECT_EQ(p.y, 384);
    // Row 96 lies a fraction of a pixel above the content's top edge at 96.1. The result must be
    // 0, not -1.
    poll(true, false, 0, 96);
    EXPECT_EQ(QN::getCursorPosition().x, 0);
    EXPECT_EQ(QN::getCursorPosition().y, 0);
    EXPECT_EQ(QN::getPressPosition().y, 0);
    QN::Vector2<float> f = mouse()->getWorkspacePositionF();
    EXPECT_FLOAT_EQ(f.x, 0.0f);
    // The mapping follows the window size when asked, not when polled.
    mWidth = 1366;
    mHeight = 768;
    // The window now matches the platform, so the position polled earlier, y = 96, maps to itself
    // without another poll.
    EXPECT_EQ(QN::getCursorPosition().y, 96);
}

TEST_F(InputDevicesTest, KeyToCharComesFromTheSource) {
    mSource.character = u'q';
    EXPECT_EQ(mInput->keyToChar(0x51), u'q');
    mSource.character = 0;
    EXPECT_EQ(mInput->keyToChar(0x10), 0);
}

TEST_F(InputDevicesTest, PointerQueriesBeforeTheDevicesAnswerNothing) {
    delete mInput;
    // The new manager never gets initDevices(), so there is no mouse to ask. The free functions
    // and the pointer must still answer with false and zero. TearDown deletes this manager in
    // place of the first.
    mInput = new QN::InputManager(nullptr, &mSource);
    EXPECT_FALSE(QN::isLeftButtonDown());
    EXPECT_EQ(QN::getCursorPosition().x, 0);
    EXPECT_FALSE(mInput->getPointer()->isRightButtonReleased());
}

using InputDevicesDeathTest = InputDevicesTest;

TEST_F(InputDevicesDeathTest, DevicesThatCannotOpenAreFatal) {
    struct Case {
        bool initialise, open, format;
        const char* pattern;
    };
    // Each row lets one step fail and the other two succeed, so the message tells which step
    // stopped the start-up: initialising, opening the mouse, or setting its data format.
    const Case cases[] = {
        {false, true, true, "Unable to initialise DirectInput\\..*input_manager_win_mac.*51"},
        {true, false, true, "Failed to create DirectInput Mouse Device\\..*mouse_device_win.*22"},
        {true, true, false, "Failed to set DirectInput mouse device data format\\..*mouse_device_win.*25"},
    };
    for (const Case& c : cases) {
        QN_EXPECT_FATAL(
            {
                ScriptedInputSource source;
                source.initialiseResult = c.initialise;
                source.openResult = c.open;
                source.formatResult = c.format;
                delete mInput;
                mInput = new QN::InputManager(nullptr, &source);
                mInput->initDevices();
            },
            c.pattern);
    }
}

}  // namespace
