/*
 * Toggles on a release over the box and shows the checked state through a named child. The press
 * takes the pointer capture and the release gives it back, even when the pointer has left the box.
 * The child follows at the next onUpdate, so the release handler does not touch it.
 */
#include "ui/ui_check_box.h"

#include "sound_system/sound_manager.h"
#include "ui/ui_controller.h"
#include "ui/ui_manager.h"

namespace QN {

void UICheckBox::load(LuaScript& script) {
    UIManager::applyWidgetProperties(script, this);
    UIManager::applyCheckBoxProperties(script, this);
}

void UICheckBox::setThumbName(const std::string& name) {
    mThumbName = name;
    // Makes the next onUpdate search for the child by its new name.
    mThumbLookedUp = 0;
    mThumb = nullptr;
}

int UICheckBox::processMessage(uint32_t code) {
    UIManager* manager = UIManager::getInstancePtr();
    if (code == kUIEventLeftPressed) {
        setState("onPress");
        if (manager != nullptr) manager->setCapture(this);
        return 1;
    }
    if (code != kUIEventLeftReleased) return 0;
    // Where the press began does not matter: a release over the box toggles it.
    if (manager != nullptr && hitTest(manager->getController()->getPointerPosition())) {
        toggle();
        if (SoundManager* sounds = SoundManager::getInstancePtr()) sounds->playSound(manager->getClickSoundName());
    }
    setState("onSelect");
    if (manager != nullptr) manager->releaseCapture(this);
    return 1;
}

void UICheckBox::onUpdate(float /*dt*/) {
    if (!mThumbLookedUp) {
        // Marked before the search, so a child that is not found is not searched for again until
        // the name is set anew.
        mThumbLookedUp = 1;
        mThumb = mThumbName.empty() ? nullptr : findChild(mThumbName);
    }
    if (mThumb != nullptr) mThumb->setVisible(mChecked != 0);
}

}  // namespace QN
