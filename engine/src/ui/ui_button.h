#pragma once

#include "ui/ui_widget.h"

namespace QN {

class CallbackList;

// Turns a left press and release over its area into a click: states "onPress" and
// "onSelect", the pointer capture while pressed, the click sound and the queued
// "clicked" callbacks.
class UIButton : public UIWidget {
public:
    UIButton(const std::string& name, UIWidget* parent);
    ~UIButton() override;

    int getType() const override { return kTypeButton; }
    int connect(const std::string& slot, IFunction* function) override;
    int processMessage(uint32_t code) override;

    CallbackList* getListeners() const { return mCallbacks; }
    void press();
    // With the check, a click needs both the pointer and the press position on the button.
    void release(bool checkPositions);
    void click();

private:
    CallbackList* mCallbacks;
};

}  // namespace QN
