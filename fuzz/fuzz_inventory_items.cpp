// Feeds arbitrary bytes to the item definitions' reader as "inventory_items_xml", then
// adds and removes every defined item, checking what the records and the list promise.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <pugixml.hpp>

#include "fuzz_target.h"
#include "inventory.h"
#include "inventory_item_factory.h"
#include "xml_fuzz_input.h"

namespace {

// The environment built on the first run keeps this string's address, so each later run replaces
// the file's contents by assigning here.
std::string gInput;

// Taking the array by reference keeps sizeof at the full kTextSize; a pointer parameter would
// shrink the search to a pointer's size.
bool terminated(const char (&field)[HOG::InventoryItem::kTextSize]) {
    return std::memchr(field, '\0', sizeof(field)) != nullptr;
}

}  // namespace

QN_FUZZ_TARGET(inventory_items, data, size) {
    static auto* environment = new fuzzxml::SingleFileEnvironment("inventory_items_xml", "/__fuzz_items__.xml", &gInput);
    (void)environment;
    std::string copy;
    pugi::xml_document parsed;
    if (!fuzzxml::readerTakes(data, size, copy, parsed)) return 0;
    // More entries than the pool holds end the program by design too.
    pugi::xml_node list = parsed.child("root").child("items");
    // Counted from a separate parse, so the reader's result is compared with a number it did not
    // produce.
    const size_t entries = fuzzxml::countEntries(list);
    if (entries > HOG::InventoryItemFactory::kMaxItems) return 0;

    gInput.assign(reinterpret_cast<const char*>(data), size);
    HOG::InventoryItemFactory definitions;
    definitions.load();
    fuzztarget::check(definitions.getItems().size() == entries || !list);
    // Slots are neither lost nor counted twice: 3 loaded items must leave 509 free.
    fuzztarget::check(definitions.getPool().getFreeCount() + static_cast<int32_t>(definitions.getItems().size()) ==
                      512);
    for (const HOG::InventoryItem* item : definitions.getItems()) {
        fuzztarget::check(terminated(item->name) && terminated(item->spriteFile) && terminated(item->spriteTable) &&
                          terminated(item->groupName));
        fuzztarget::check(item->useCount >= 1 && item->usesLeft == item->useCount && item->present == 0);
    }

    HOG::GameMessageDispatcher dispatcher;
    HOG::Inventory inventory(&definitions);
    dispatcher.addListener(&inventory);
    for (const HOG::InventoryItem* item : definitions.getItems()) inventory.addItem(item->name, true);
    for (const HOG::InventoryItem* item : inventory.getItems()) fuzztarget::check(item->present == 1);
    // Walks the definitions because removal changes the inventory's own list. Items may remain
    // after four rounds, so the check below tests their present count, not that the list is empty.
    for (size_t round = 0; round < 4 && !inventory.getItems().empty(); ++round) {
        for (const HOG::InventoryItem* item : definitions.getItems()) inventory.removeItem(item->name);
    }
    for (const HOG::InventoryItem* item : inventory.getItems()) fuzztarget::check(item->present == 1);
    inventory.clear();
    // The inventory is destroyed before the dispatcher, being declared after it, so it must be
    // unregistered first.
    dispatcher.removeListener(&inventory);
    return 0;
}
