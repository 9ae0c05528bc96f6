// The sliding inventory panel at the edge of the game screen and its behaviours.
#pragma once

#include "game_message_dispatcher.h"
#include "foundation/vector2.h"

namespace QN {
class Animation;
class ILexBinder;
class FastSprite;
class UIWidget;
}

namespace HOG {

class BriefPanelBehaviour;
class Inventory;
class InventoryPanelBehaviour;
class View;
struct InputSnapshot;
struct InventoryItem;

// What the panel's behaviours ask of the game. Without one set, the running Game answers
// (and without a game nothing is held, nothing has a picture and nothing is busy).
class PanelGameAccess {
public:
    virtual ~PanelGameAccess() = default;
    virtual InventoryItem* getHeldItem() const = 0;
    // Null also tells the game's listeners that nothing is held (GMT_ACTIVE_ITEM_CLEARED).
    virtual void setHeldItem(InventoryItem* item) = 0;
    virtual QN::FastSprite* getItemSprite(const InventoryItem* item) const = 0;
    // The game's busy byte or its lock timer.
    virtual bool isBusy() const = 0;
    // The owner's bit of the game's busy byte.
    virtual void setBusy(uint8_t /*owner*/, bool /*busy*/) {}
    // The view on top of the game's view stack, or null.
    virtual View* getTopView() const { return nullptr; }
};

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
    float getDisappearTime() const { return mDisappearTime; }
    void resetIdleTime() { mIdleTime = 0.0f; }

    // Takes the behaviour into the first empty slot; false (and deleted) when all are taken.
    bool addBehaviour(InventoryPanelBehaviour* behaviour);
    void setActiveBehaviour(const char* className);
    InventoryPanelBehaviour* getBehaviour(const char* className) const;
    InventoryPanelBehaviour* getActiveBehaviour() const { return mActiveBehaviour; }

    // The show animation has run to its end; jumpToShown puts it there and lays the window out.
    bool isShowFinished() const;
    void jumpToShown();

    Inventory* getInventory() const { return mInventory; }
    QN::UIWidget* getWindow() const { return mWindow; }
    QN::UIWidget* getBackElement() const { return mBackElement; }
    bool isPointerOver() const { return mPointerOver != 0; }
    float getIdleTime() const { return mIdleTime; }
    QN::Animation* getShowAnimation() const { return mShowAnimation; }
    QN::Animation* getHideAnimation() const { return mHideAnimation; }

    // Not owned; null goes back to the running game.
    void setGameAccess(PanelGameAccess* access);
    PanelGameAccess& getGameAccess() const { return *mGame; }

private:
    // "showBriefWindow" and "closeBriefWindow", acting on the brief behaviour.
    void registerBinders();
    BriefPanelBehaviour* getBriefBehaviour() const;
    void showBriefWindow();
    void closeBriefWindow();
    void startSlide(bool in);
    void switchBehaviour(InventoryPanelBehaviour* behaviour);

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
    // The binders this panel registered, null when another one had the name first.
    QN::ILexBinder* mShowBriefBinder = nullptr;
    QN::ILexBinder* mCloseBriefBinder = nullptr;
    PanelGameAccess* mGame;
};

}  // namespace HOG
