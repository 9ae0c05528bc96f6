/*
 * Each update reduces the mouse and keyboard state to a single event code and walks it through the
 * widget trees. A captured widget takes the whole delivery; otherwise each visible window gets it,
 * and the answers are ORed together. Pointer messages reach children before their parent, keys the
 * parent first. The walk also keeps the hover state, which lives on the widgets, and runs under
 * the UI manager's lock; queued commands run once that lock is released.
 */
#include "ui/ui_controller.h"

#include "input/input_manager.h"
#include "input/keyboard_device.h"
#include "input/mouse_device.h"
#include "ui/callback_list.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace QN {

namespace {

bool isKeyboardKind(uint32_t kind) {
    return kind == kUIEventKeyPressed || kind == kUIEventKeyHeld || kind == kUIEventKeyReleased;
}

// Key kinds are left out because dispatchToWidget has already delivered them, and kUIEventNone
// because an idle frame walks the tree just to refresh hover.
bool takesPointerMessage(uint32_t kind) {
    return kind == kUIEventLeftPressed || kind == kUIEventLeftHeld || kind == kUIEventLeftReleased ||
           kind == kUIEventWheelForward || kind == kUIEventWheelBackward;
}

}  // namespace

uint32_t UIPCController::readInput() {
    InputManager* input = InputManager::getInstancePtr();
    MouseDevice* mouse = input != nullptr ? input->getMouse() : nullptr;
    KeyboardDevice* keyboard = input != nullptr ? input->getKeyboard() : nullptr;
    // Without a mouse the keyboard is not read either, and the pointer fields keep their last
    // values.
    if (mouse == nullptr) return kUIEventNone;
    mPointerPosition = mouse->getWorkspacePositionF();
    mPointerDown = mouse->isLeftDown() ? 1 : 0;
    if (mouse->isLeftPressed() || mouse->isRightPressed()) mPressPosition = mPointerPosition;
    const uint8_t pressed = keyboard != nullptr ? keyboard->getPressedKey() : 0;
    const uint8_t released = keyboard != nullptr ? keyboard->getReleasedKey() : 0;
    const uint8_t held = keyboard != nullptr ? keyboard->getDownKey() : 0;
    // The order is the priority, since one code is returned per frame: a key pressed while the
    // left button is down goes unreported. Key 0x41 pressed alone gives 4 | 0x41 << 16 = 0x410004.
    if (mouse->isLeftPressed()) return kUIEventLeftPressed;
    if (mouse->isLeftDown()) return kUIEventLeftHeld;
    if (mouse->isLeftReleased()) return kUIEventLeftReleased;
    if (pressed != 0) return makeKeyEvent(kUIEventKeyPressed, pressed);
    if (released != 0) return makeKeyEvent(kUIEventKeyReleased, released);
    if (held != 0) return makeKeyEvent(kUIEventKeyHeld, held);
    if (mouse->getWheel() > 0) return kUIEventWheelForward;
    if (mouse->getWheel() < 0) return kUIEventWheelBackward;
    return kUIEventNone;
}

void UIPCController::update() { dispatchEvent(readInput()); }

void UIPCController::dispatchEvent(uint32_t code) {
    // A stale answer would make the game ignore input for as long as the pause lasts.
    if (mPaused) {
        mConsumed = 0;
        return;
    }
    UIManager* manager = UIManager::getInstance();
    int result = 0;
    {
        ScopedLock lock(&manager->getMutex());
        if (UIWidget* captured = manager->getCapturedWidget()) {
            result = dispatchToWidget(code, captured);
        } else {
            // Handlers may load or destroy windows; the list as it stood is visited.
            const std::vector<UIWidget*> windows = manager->getWindows();
            for (UIWidget* window : windows) {
                // An answer does not stop the loop, so later windows still see the event and can
                // update their hover.
                if (window->isVisible()) result |= dispatchToWidget(code, window);
            }
        }
    }
    runQueuedCommands();
    mConsumed = result;
}

int UIPCController::dispatchToWidget(uint32_t code, UIWidget* widget) {
    UIManager* manager = UIManager::getInstance();
    const uint32_t kind = code & 0xFFFFu;
    const bool keyboard = isKeyboardKind(kind);
    const bool reachable = manager->isWidgetReachable(widget);
    const bool captured = manager->getCapturedWidget() == widget;
    int result = 0;
    // Typing reaches only widgets that can take it: enabled, visible and shown.
    if (keyboard && widget->isInteractive() && widget->isVisible() &&
        (captured || (reachable && !widget->isOutsideClip()))) {
        result |= widget->processMessage(code);
    }
    // A widget that is not interactive cuts off its whole subtree.
    if (!widget->isInteractive()) return result;
    if (captured || (reachable && (keyboard || widget->hitTest(mPointerPosition)))) {
        if (!(captured && manager->isCaptureExclusive())) {
            // Iterates over a copy, so a handler that changes the child list cannot invalidate the
            // loop.
            const std::vector<UIWidget*> children = widget->getChildren();
            for (UIWidget* child : children) result |= dispatchToWidget(code, child);
        }
        // A key event says nothing about where the pointer is, so it never starts a hover.
        if (!keyboard && !widget->isHovered()) {
            widget->setState("onSelect");
            widget->setHovered(true);
        }
        if (takesPointerMessage(kind)) result |= widget->processMessage(code);
        return result;
    }
    if (widget->isHovered()) {
        widget->setState("onIdle");
        widget->setHovered(false);
    }
    return result;
}

void UIPCController::runQueuedCommands() {
    UIManager* manager = UIManager::getInstance();
    manager->beginCommandPass();
    while (CallbackList* commands = manager->nextCommand()) commands->invoke();
}

}  // namespace QN
