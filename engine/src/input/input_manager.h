// The input manager: the mouse and keyboard devices, fed by the platform layer's input source.
#pragma once

#include "foundation/singleton.h"
#include "foundation/vector2.h"

class Application;

namespace QN {
namespace platform {
class IInputSource;
}
class KeyboardDevice;
class MouseDevice;

// Pointer queries on the input manager's mouse, in workspace units.
Vector2<int> getCursorPosition();
Vector2<int> getPressPosition();
bool isLeftButtonPressed();
bool isLeftButtonReleased();
bool isLeftButtonDown();
bool isRightButtonPressed();
bool isRightButtonReleased();
bool isRightButtonDown();

// The pointer queries as an object, for code that is handed one.
class Pointer {
public:
    Vector2<int> getCursorPosition() const { return QN::getCursorPosition(); }
    Vector2<int> getPressPosition() const { return QN::getPressPosition(); }
    bool isLeftButtonPressed() const { return QN::isLeftButtonPressed(); }
    bool isLeftButtonReleased() const { return QN::isLeftButtonReleased(); }
    bool isLeftButtonDown() const { return QN::isLeftButtonDown(); }
    bool isRightButtonPressed() const { return QN::isRightButtonPressed(); }
    bool isRightButtonReleased() const { return QN::isRightButtonReleased(); }
    bool isRightButtonDown() const { return QN::isRightButtonDown(); }
};

// Owns the mouse and keyboard and polls them once per frame.
class InputManager : public Singleton<InputManager> {
public:
    // No devices until initDevices. A null source means the platform's own.
    explicit InputManager(Application* application, platform::IInputSource* source = nullptr);
    // Deletes the mouse, then the keyboard.
    ~InputManager() override;

    // Where the devices will read; before initDevices.
    void setSource(platform::IInputSource* source) { mInput = source; }
    // Once the window exists: the input system, then the mouse, then the keyboard.
    void initDevices();
    // Mouse, then keyboard.
    void update();
    // The character the key produces, 0 when none.
    char16_t keyToChar(uint8_t key);

    KeyboardDevice* getKeyboard() const { return mKeyboard; }
    MouseDevice* getMouse() const { return mMouse; }
    Pointer* getPointer() { return &mPointer; }

private:
    Application* mApplication;
    platform::IInputSource* mInput;
    KeyboardDevice* mKeyboard = nullptr;
    MouseDevice* mMouse = nullptr;
    Pointer mPointer;
};

}  // namespace QN
