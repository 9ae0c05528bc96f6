/*
 * Helps set up an inventory panel's behaviour: openConfig leaves the reader at the Behaviour table
 * of a config, and createPanelBehaviour makes the object for a class name.
 */
#include "ingame_ui/inventory_panel_behaviour.h"

#include <cstring>

#include "data_readers/xml_data_reader.h"
#include "foundation/log_system.h"
#include "ingame_ui/brief_panel_behaviour.h"
#include "ingame_ui/hos_panel_behaviour.h"
#include "ingame_ui/objects_list_panel_behaviour.h"

namespace HOG {

bool InventoryPanelBehaviour::openConfig(QN::XmlDataReader& reader, const char* configName, const char* kind) {
    // A null name becomes empty text, so the log lines below still get a string to print.
    const char* name = configName != nullptr ? configName : "";
    if (!reader.load(name, "default")) {
        QN::log("ERROR: Can't load %s config: %s!", kind, name);
        return false;
    }
    if (!reader.openTable("Behaviour")) {
        QN::log("ERROR: Can't parse %s config: %s!", kind, name);
        return false;
    }
    return true;
}

// The caller owns the new object. Names must match exactly, case included; a null or unknown one
// gives null.
InventoryPanelBehaviour* createPanelBehaviour(const char* className, InventoryPanelUI* panel) {
    if (className == nullptr) return nullptr;
    if (std::strcmp(className, "ObjectsListPanelBehaviour") == 0) return new ObjectsListPanelBehaviour(panel);
    if (std::strcmp(className, "HOSPanelBehaviour") == 0) return new HOSPanelBehaviour(panel);
    if (std::strcmp(className, "BriefPanelBehaviour") == 0) return new BriefPanelBehaviour(panel);
    return nullptr;
}

}  // namespace HOG
