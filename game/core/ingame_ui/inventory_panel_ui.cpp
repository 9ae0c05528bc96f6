#include "ingame_ui/inventory_panel_ui.h"

#include "ingame_ui/inventory_panel_behaviour.h"

namespace HOG {

// PENDING(inventory panel): the slides, the auto-hide and the behaviours.
InventoryPanelBehaviour* createPanelBehaviour(const char* /*className*/, InventoryPanelUI* /*panel*/) { return nullptr; }

InventoryPanelUI::InventoryPanelUI(Inventory* inventory) : mInventory(inventory) {}
InventoryPanelUI::~InventoryPanelUI() = default;
bool InventoryPanelUI::loadConfig() { return false; }
void InventoryPanelUI::activate() {}
void InventoryPanelUI::update(float /*dt*/) {}
int InventoryPanelUI::processInput(const InputSnapshot& /*input*/) { return 0; }
void InventoryPanelUI::onMessage(const GameMessage& /*message*/) {}
void InventoryPanelUI::setShown(bool shown) { mShown = shown ? 1 : 0; }
void InventoryPanelUI::slide(bool shown) { mShown = shown ? 1 : 0; }
void InventoryPanelUI::setLocked(bool locked) { mLocked = locked ? 1 : 0; }
void InventoryPanelUI::setActiveBehaviour(const char* /*className*/) {}
InventoryPanelBehaviour* InventoryPanelUI::getBehaviour(const char* /*className*/) const { return nullptr; }
bool InventoryPanelUI::isShowFinished() const { return true; }
void InventoryPanelUI::jumpToShown() {}
void InventoryPanelUI::startSlide(bool /*in*/) {}

}  // namespace HOG
