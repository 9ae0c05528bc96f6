#include "ingame_ui/inventory_panel_behaviour.h"

#include <cstring>

#include "ingame_ui/brief_panel_behaviour.h"
#include "ingame_ui/hos_panel_behaviour.h"
#include "ingame_ui/objects_list_panel_behaviour.h"

namespace HOG {

InventoryPanelBehaviour* createPanelBehaviour(const char* className, InventoryPanelUI* panel) {
    if (className == nullptr) return nullptr;
    if (std::strcmp(className, "ObjectsListPanelBehaviour") == 0) return new ObjectsListPanelBehaviour(panel);
    if (std::strcmp(className, "HOSPanelBehaviour") == 0) return new HOSPanelBehaviour(panel);
    if (std::strcmp(className, "BriefPanelBehaviour") == 0) return new BriefPanelBehaviour(panel);
    return nullptr;
}

}  // namespace HOG
