// The input manager: the mouse and keyboard devices, fed by the platform layer's input source.
#include "input/input_manager.h"

#include "foundation/fatal_error.h"
#include "input/keyboard_device.h"
#include "input/mouse_device.h"
#include "platform/input_source.h"

namespace QN {

// Stores the pointers only; the source is not opened until initDevices, which is why setSource can
// still replace it.
InputManager::InputManager(Application* application, platform::IInputSource* source)
    : mApplication(application), mInput(source) {}

InputManager::~InputManager() {
    delete mMouse;
    mMouse = nullptr;
    delete mKeyboard;
    mKeyboard = nullptr;
}

// The source is initialised first because the MouseDevice constructor opens the mouse on it at
// once. Calling this again replaces both devices, so pointers from getMouse and getKeyboard do not
// survive it.
void InputManager::initDevices() {
    if (mInput == nullptr) mInput = platform::getSdlInputSource();
    if (!mInput->initialise()) {
        reportAssert("QN", "Unable to initialise DirectInput.", "input_manager_win_mac", 51);
    }
    delete mMouse;
    mMouse = new MouseDevice(mApplication, mInput);
    delete mKeyboard;
    mKeyboard = new KeyboardDevice(mInput);
}

// Each device moves its current state to the previous one here, so a second call in the same frame
// would end that frame's press and release edges early.
void InputManager::update() {
    if (mMouse != nullptr) mMouse->update();
    if (mKeyboard != nullptr) mKeyboard->update();
}

// Depends on the source alone, so it does not need the devices to exist.
char16_t InputManager::keyToChar(uint8_t key) {
    if (mInput == nullptr) return 0;
    return mInput->keyToChar(key);
}

namespace {
// Before the devices exist every query answers as if nothing happened.
MouseDevice* mouse() { return InputManager::getInstance()->getMouse(); }
}  // namespace

// The workspace mapping is done at the time of the query, not at the poll.
Vector2<int> getCursorPosition() { return mouse() != nullptr ? mouse()->getWorkspacePosition() : Vector2<int>(); }
Vector2<int> getPressPosition() { return mouse() != nullptr ? mouse()->getWorkspacePressPosition() : Vector2<int>(); }
// Pressed and released hold for a single poll, the one where the state changed; down holds for as
// long as the button does.
bool isLeftButtonPressed() { return mouse() != nullptr && mouse()->isLeftPressed(); }
bool isLeftButtonReleased() { return mouse() != nullptr && mouse()->isLeftReleased(); }
bool isLeftButtonDown() { return mouse() != nullptr && mouse()->isLeftDown(); }
bool isRightButtonPressed() { return mouse() != nullptr && mouse()->isRightPressed(); }
bool isRightButtonReleased() { return mouse() != nullptr && mouse()->isRightReleased(); }
bool isRightButtonDown() { return mouse() != nullptr && mouse()->isRightDown(); }

}  // namespace QN
