#include "ingame_ui/objects_list_panel_behaviour.h"

namespace HOG {

// PENDING(objects list): slots, flights, pages and picking.
ObjectsListPanelBehaviour::ObjectsListPanelBehaviour(InventoryPanelUI* panel) : InventoryPanelBehaviour(panel) {}
ObjectsListPanelBehaviour::~ObjectsListPanelBehaviour() = default;
void ObjectsListPanelBehaviour::onMessage(const GameMessage& /*message*/) {}
bool ObjectsListPanelBehaviour::loadConfig(const char* /*configName*/) { return false; }
void ObjectsListPanelBehaviour::update(float /*dt*/) {}
void ObjectsListPanelBehaviour::activate() {}
void ObjectsListPanelBehaviour::deactivate() {}
void ObjectsListPanelBehaviour::renderOverlay() {}
int ObjectsListPanelBehaviour::processInput(const InputSnapshot& /*input*/) { return 0; }
void ObjectsListPanelBehaviour::setVisible(bool /*visible*/) {}
int ObjectsListPanelBehaviour::updateItemsUI() { return 0; }
void ObjectsListPanelBehaviour::clearItems() {}
ObjectsListPanelBehaviour::Slot* ObjectsListPanelBehaviour::findSlotByItemName(const char* /*name*/, int* index) {
    if (index != nullptr) *index = -1;
    return nullptr;
}
QN::Vector2<float> ObjectsListPanelBehaviour::getSlotCenter(int /*index*/) const { return QN::Vector2<float>(0.0f, 0.0f); }

}  // namespace HOG
