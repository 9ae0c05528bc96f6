// The inventory panel's content in normal play: the strip of item slots.
#pragma once

#include <string>

#include "ingame_ui/inventory_panel_behaviour.h"
#include "foundation/vector2.h"

namespace QN {
class Animation;
class UIScrollArea;
class UIWidget;
}

namespace HOG {

class Inventory;
struct InventoryItem;

class ObjectsListPanelBehaviour : public InventoryPanelBehaviour {
public:
    static constexpr int kSlotCount = 250;
    // The gap a removed item leaves closes in this time.
    static constexpr float kGapTime = 0.7f;
    // A press that moved further than this (in window pixels) is a drag, not a pick.
    static constexpr float kPickSlack = 15.0f;
    // The held item is drawn this far up and left of the pointer.
    static constexpr float kHeldItemOffset = 32.0f;

    struct Slot {
        QN::UIWidget* widget = nullptr;
        InventoryItem* item = nullptr;
        InventoryItem* groupItem = nullptr;
        uint8_t occupied = 0;
        uint8_t held = 0;
    };

    explicit ObjectsListPanelBehaviour(InventoryPanelUI* panel);
    ~ObjectsListPanelBehaviour() override;

    void onMessage(const GameMessage& message) override;
    // False, building nothing, when the file or section is missing, when the element or
    // the scroll area is not in the panel window, or when "itemsPageCount" or
    // "itemsDistance" is missing or not positive (the pages divide by both).
    bool loadConfig(const char* configName) override;
    void update(float dt) override;
    void activate() override;
    void deactivate() override;
    void renderOverlay() override;
    void render() override {}
    int processInput(const InputSnapshot& input) override;
    std::string getName() const override { return "ObjectsListPanelBehaviour"; }
    void setVisible(bool visible) override;

    // Every present item of the inventory into its slot.
    int updateItemsUI();
    void clearItems();
    // The first slot whose shown record has that name; index -1 and null when none.
    Slot* findSlotByItemName(const char* name, int* index);
    QN::Vector2<float> getSlotCenter(int index) const;
    const Slot& getSlot(int index) const { return mSlots[index]; }
    int getSelectedSlot() const { return mSelected; }
    int getFlightState() const { return mFlightState; }

    // The strip scrolls to the page that shows that slot (the hint does it too).
    void scrollToPageOf(int index);
    // The page buttons (nothing while a slot is selected).
    void pageLeft();
    void pageRight();

    // Scroll targets, P slots a page, d units apart, n leading slots with an item.
    static int pageTargetFor(int slot, int n, int P, float d);
    static int pageLeftTarget(float target, int P, float d);
    static int pageRightTarget(float target, int n, int P, float d);
    // Flight speed coefficient for a flight of that length.
    static float flightSpeed(float distance);

    int getLeadingItemCount() const;
    int getWaitingCount() const { return mWaitingCount; }
    bool isConfigured() const { return mScrollArea != nullptr; }
    QN::UIScrollArea* getScrollArea() const { return mScrollArea; }
    QN::UIWidget* getElement() const { return mElement; }
    float getItemsDistance() const { return mItemsDistance; }
    int getItemsPageCount() const { return mItemsPageCount; }
    const QN::Vector2<float>& getFlightPosition() const { return mFlightPosition; }
    const QN::Vector2<float>& getFlightScale() const { return mFlightScale; }
    QN::Animation* getFlightAnimation() const { return mFlightAnimation; }
    bool isGapClosing() const;
    // Where the held item was drawn last.
    const QN::Vector2<float>& getHeldItemPlace() const { return mLastDrawn; }

private:
    enum {
        kNameLeft,
        kNameRight,
        kNameWidget,
        kNameSprite,
        kNameCount,
        kNameCaptionPanel,
        kNameCaption,
        kNameSelection,
        kNameTotal
    };

    QN::UIWidget* child(const Slot& slot, int name) const;
    // The group record shown instead of the item, or the item.
    static InventoryItem* shownRecord(const Slot& slot);
    InventoryItem* findGroup(const char* name) const;
    // kSlotCount when every slot is taken.
    int firstFreeSlot() const;
    // The last slot before that index showing the group; -1 when none does.
    int lastSlotOfGroup(const InventoryItem* group, int before) const;
    void place(int index, InventoryItem* item, InventoryItem* group, bool visible);
    // The picture, caption and layout of a slot whose shown record has a sprite; false
    // when it has none yet.
    bool dress(int index);
    void layOut(int index);
    void showCount(const Slot& slot);
    void queueWaiting(int index);
    void dropWaiting(int index);
    // The held slot back in the strip, and the game told that nothing is held.
    void releaseHeld();
    void putBack(Slot& slot);
    void arrive(const GameMessage& message);
    void removeSlot(int index);
    void pick(int index);
    void startFlight(const QN::Vector2<float>& start, bool newItem, bool useGroup, bool shrink);
    void scrollTo(float offset);
    void takeAutoHide();
    void updateCaptions();
    void updateWaiting();
    void updateFlight(float dt);

    Inventory* mInventory;
    QN::UIWidget* mElement = nullptr;
    QN::UIScrollArea* mScrollArea = nullptr;
    QN::Animation* mGapAnimation = nullptr;
    float mV = 0.0f;
    float mPreviousV = 0.0f;
    int mGapIndex = 0;
    Slot mSlots[kSlotCount];
    // Slot indices in arrival order.
    int mWaiting[kSlotCount] = {};
    int mWaitingCount = 0;
    uint8_t mCanDisappear = 0;
    std::string mNames[kNameTotal];
    float mItemsDistance = 0.0f;
    int mItemsPageCount = 0;
    int mSelected = -1;
    int mFlightState = 0;
    QN::Animation* mFlightAnimation = nullptr;
    QN::Vector2<float> mFlightPosition;
    QN::Vector2<float> mFlightScale;
    uint8_t mFlightUsesGroup = 0;
    // Where the held item was drawn last, where it flies back from.
    QN::Vector2<float> mLastDrawn;
    // The pointer at the last input, where the held item is drawn.
    QN::Vector2<float> mPointer;
};

}  // namespace HOG
