// The sliding inventory panel at the edge of the game screen and its behaviours.
#pragma once

#include "game_message_dispatcher.h"
#include "foundation/vector2.h"

namespace QN {
class Animation;
class UIWidget;
}

namespace HOG {

class Inventory;
class InventoryPanelBehaviour;
struct InputSnapshot;

class InventoryPanelUI : public GameMessageListener {
public:
    static constexpr int kBehaviourSlots = 3;

    explicit InventoryPanelUI(Inventory* inventory);
    ~InventoryPanelUI() override;
    InventoryPanelUI(const InventoryPanelUI&) = delete;
    InventoryPanelUI& operator=(const InventoryPanelUI&) = delete;

    // "inventory_panel_config_xml"; false when the file or section is missing or the
    // behaviour list is bad.
    bool loadConfig();
    // At the game's construction: the window shown, the panel slid in, the behaviour activated.
    void activate();
    void update(float dt);
    // 1 when the pointer is over the panel or its behaviour took the input.
    int processInput(const InputSnapshot& input);
    void onMessage(const GameMessage& message) override;

    // Showing resets the idle time; a change starts the slide.
    void setShown(bool shown);
    bool isShown() const { return mShown != 0; }
    // The slide only, leaving the idle time (what behaviours use).
    void slide(bool shown);
    void setAutoHide(bool enabled) { mAutoHide = enabled ? 1 : 0; }
    bool isAutoHide() const { return mAutoHide != 0; }
    void setLocked(bool locked);
    bool isLocked() const { return mLocked != 0; }
    void setDisappearTime(float seconds) { mDisappearTime = seconds; }
    void resetIdleTime() { mIdleTime = 0.0f; }

    void setActiveBehaviour(const char* className);
    InventoryPanelBehaviour* getBehaviour(const char* className) const;
    InventoryPanelBehaviour* getActiveBehaviour() const { return mActiveBehaviour; }

    // The show animation has run to its end; jumpToShown puts it there and lays the window out.
    bool isShowFinished() const;
    void jumpToShown();

    Inventory* getInventory() const { return mInventory; }
    QN::UIWidget* getWindow() const { return mWindow; }

private:
    void startSlide(bool in);

    Inventory* mInventory;
    QN::UIWidget* mWindow = nullptr;
    QN::UIWidget* mBackElement = nullptr;
    uint8_t mShown = 0;
    uint8_t mAutoHide = 1;
    uint8_t mPointerOver = 0;
    QN::Animation* mShowAnimation = nullptr;
    QN::Animation* mHideAnimation = nullptr;
    float mAnimationTime = 0.0f;
    float mDisappearTime = 0.0f;
    float mIdleTime = 0.0f;
    float mAppearLine = 0.0f;
    uint8_t mLocked = 0;
    InventoryPanelBehaviour* mBehaviours[kBehaviourSlots] = {};
    InventoryPanelBehaviour* mActiveBehaviour = nullptr;
    uint8_t mBindersRegistered = 0;
};

}  // namespace HOG
