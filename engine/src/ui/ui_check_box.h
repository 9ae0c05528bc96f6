#pragma once

#include <string>

#include "ui/ui_widget.h"

namespace QN {

// A two-state toggle: a left release over it flips the state with the click sound, and
// a child found by the thumb name (the check mark) is shown while checked.
class UICheckBox : public UIWidget {
public:
    UICheckBox(const std::string& name, UIWidget* parent) : UIWidget(name, parent) {}

    int getType() const override { return kTypeCheckBox; }
    int processMessage(uint32_t code) override;
    void onUpdate(float dt) override;
    void load(LuaScript& script) override;

    bool isChecked() const { return mChecked != 0; }
    // Quiet: no sound and no change of state, for code that restores a setting.
    void setChecked(bool checked) { mChecked = checked ? 1 : 0; }
    void toggle() { mChecked = mChecked ? 0 : 1; }

    void setThumbName(const std::string& name);
    const std::string& getThumbName() const { return mThumbName; }
    UIWidget* getThumb() const { return mThumb; }

private:
    uint8_t mChecked = 0;
    UIWidget* mThumb = nullptr;
    uint8_t mThumbLookedUp = 0;
    std::string mThumbName;
};

}  // namespace QN
