/*
 * Turns pointer messages into button states and clicks. A held message whose press began on the
 * button sets the pressed state and takes the capture; the release decides on the click and gives
 * the capture back. A click queues the callback list with the manager instead of calling it here.
 * The button owns that list, so it withdraws the queued command before freeing the list.
 */
#include "ui/ui_button.h"

#include "foundation/function.h"
#include "sound_system/sound_manager.h"
#include "ui/callback_list.h"
#include "ui/ui_controller.h"
#include "ui/ui_manager.h"

namespace QN {

UIButton::UIButton(const std::string& name, UIWidget* parent) : UIWidget(name, parent), mCallbacks(new CallbackList()) {}

UIButton::~UIButton() {
    // A click still waiting in the queue must not reach a freed list.
    if (UIManager* manager = UIManager::getInstancePtr()) manager->forgetCommand(mCallbacks);
    delete mCallbacks;
}

int UIButton::connect(const std::string& slot, IFunction* function) {
    if (slot != "clicked") {
        // The function is owned from the call on, so one for an unknown slot is deleted and the
        // caller must not use it after a 0.
        delete function;
        return 0;
    }
    mCallbacks->add(function);
    return 1;
}

int UIButton::processMessage(uint32_t code) {
    UIManager* manager = UIManager::getInstancePtr();
    switch (code) {
        case kUIEventLeftPressed:
            // Claims the message without a change; the pressed state waits for the held message.
            return 1;
        case kUIEventLeftHeld:
            // Tests where the press began, not where the pointer is now, so sliding onto the
            // button with the pointer down does not press it.
            if (manager != nullptr && hitTest(manager->getController()->getPressPosition())) {
                press();
                return 1;
            }
            return 0;
        case kUIEventLeftReleased:
            release(true);
            return 1;
        case kUIEventClick:
            click();
            return 1;
        default:
            return 0;
    }
}

void UIButton::press() {
    setState("onPress");
    if (UIManager* manager = UIManager::getInstancePtr()) manager->setCapture(this);
}

void UIButton::release(bool checkPositions) {
    UIManager* manager = UIManager::getInstancePtr();
    bool clicks = true;
    if (checkPositions) {
        // Pressing the button and releasing elsewhere gives no click, nor does the reverse.
        clicks = manager != nullptr && hitTest(manager->getController()->getPointerPosition()) &&
                 hitTest(manager->getController()->getPressPosition());
    }
    if (clicks) click();
    // The state and the capture are reset whether or not there was a click.
    setState("onSelect");
    if (manager != nullptr) manager->releaseCapture(this);
}

void UIButton::click() {
    UIManager* manager = UIManager::getInstancePtr();
    if (manager == nullptr) return;
    manager->queueCommand(mCallbacks);
    if (SoundManager* sounds = SoundManager::getInstancePtr()) sounds->playSound(manager->getClickSoundName());
}

}  // namespace QN
