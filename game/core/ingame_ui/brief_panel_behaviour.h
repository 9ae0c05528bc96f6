// The inventory panel's content in a minigame: its briefing in the panel, and in a window
// of its own on request.
#pragma once

#include <string>

#include "ingame_ui/inventory_panel_behaviour.h"

namespace QN {
class UIWidget;
}

namespace HOG {

class IViewExtension;

class BriefPanelBehaviour : public InventoryPanelBehaviour {
public:
    explicit BriefPanelBehaviour(InventoryPanelUI* panel) : InventoryPanelBehaviour(panel) {}
    // The brief window goes back to the UI manager, and with it the game's busy bit.
    ~BriefPanelBehaviour() override;

    void onMessage(const GameMessage& message) override;
    // False when the file or its section is missing (logged) or the element is not in the
    // panel window. A brief window that cannot be built leaves the behaviour without one.
    bool loadConfig(const char* configName) override;
    void update(float dt) override;
    void activate() override;
    // Closes an open brief window first.
    void deactivate() override;
    void renderOverlay() override {}
    void render() override {}
    std::string getName() const override { return "BriefPanelBehaviour"; }
    void setVisible(bool visible) override;

    // What the binders "showBriefWindow" and "closeBriefWindow" do; nothing without a
    // brief window.
    void showBriefWindow();
    void closeBriefWindow();
    bool isBriefWindowOpen() const { return mWindowOpen != 0; }

    QN::UIWidget* getElement() const { return mElement; }
    QN::UIWidget* getTextLabel() const { return mTextLabel; }
    QN::UIWidget* getBriefWindow() const { return mBriefWindow; }
    QN::UIWidget* getBriefTextLabel() const { return mBriefTextLabel; }

private:
    void setBriefing(const std::u16string& text);

    QN::UIWidget* mElement = nullptr;
    QN::UIWidget* mTextLabel = nullptr;
    uint8_t mCanDisappear = 0;
    QN::UIWidget* mBriefWindow = nullptr;
    QN::UIWidget* mBriefTextLabel = nullptr;
    uint8_t mOverridePanelVisibleState = 0;
    uint8_t mPanelVisibleState = 0;
    uint8_t mRememberedShown = 0;
    // The window is up and holds the game busy.
    uint8_t mWindowOpen = 0;
    // The extension whose briefing is shown; its going away closes the window.
    IViewExtension* mExtension = nullptr;
};

}  // namespace HOG
