#include "ingame_ui/inventory_panel_behaviour.h"

#include <cstring>

#include "ingame_ui/objects_list_panel_behaviour.h"

namespace HOG {

InventoryPanelBehaviour* createPanelBehaviour(const char* className, InventoryPanelUI* panel) {
    if (className == nullptr) return nullptr;
    if (std::strcmp(className, "ObjectsListPanelBehaviour") == 0) return new ObjectsListPanelBehaviour(panel);
    // PENDING(hidden-object and brief panel behaviours): "HOSPanelBehaviour" and "BriefPanelBehaviour".
    return nullptr;
}

}  // namespace HOG
