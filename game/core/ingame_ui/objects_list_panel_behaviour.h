// The inventory panel's content in normal play: the strip of item slots.
#pragma once

#include "ingame_ui/inventory_panel_behaviour.h"
#include "foundation/vector2.h"

namespace QN {
class UIWidget;
}

namespace HOG {

struct InventoryItem;

class ObjectsListPanelBehaviour : public InventoryPanelBehaviour {
public:
    static constexpr int kSlotCount = 250;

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

private:
    Slot mSlots[kSlotCount];
    int mSelected = -1;
    int mFlightState = 0;
};

}  // namespace HOG
