// The items the player carries, in the order they came, and the rules for adding and
// removing them. Every change is told to the game's message listeners.
#pragma once

#include <cstdint>
#include <vector>

#include "game_message_dispatcher.h"

namespace HOG {

class InventoryItemFactory;
struct InventoryItem;

// The item the cursor carries. The game keeps it; the inventory lets go of it when the
// item leaves.
class HeldItemKeeper {
public:
    virtual ~HeldItemKeeper() = default;
    virtual InventoryItem* getActiveInventoryItem() const = 0;
    // Null also tells every listener but the keeper (GMT_ACTIVE_ITEM_CLEARED).
    virtual void setActiveInventoryItem(InventoryItem* item) = 0;
};

class Inventory : public GameMessageListener {
public:
    static constexpr size_t kReservedItems = 512;

    // The definitions must outlive the inventory. Without a keeper nothing is held.
    explicit Inventory(InventoryItemFactory* definitions, HeldItemKeeper* held = nullptr);
    ~Inventory() override;

    bool isItemPresent(const char* name) const;
    // 0 added, 1 not added (no name, already carried, no definition, undefined group).
    int addItem(const char* name, bool notify);
    void addItemAsSingleObject(InventoryItem* item);
    // 0 added, 1 the item's group is not defined.
    int addItemToGroup(InventoryItem* item);
    // 0 when the item was carried (whether it left or only used up one use), 1 otherwise.
    int removeItem(const char* name);
    // Every carried member of the group leaves, whatever its uses left.
    void removeGroupMembers(const char* groupName);
    // Releases the pictures and empties the list; the records keep their other fields.
    void clear();

    const std::vector<InventoryItem*>& getItems() const { return mItems; }
    std::vector<InventoryItem*>::const_iterator begin() const { return mItems.begin(); }
    std::vector<InventoryItem*>::const_iterator end() const { return mItems.end(); }
    // The save loader rebuilds the list from the records marked present.
    std::vector<InventoryItem*>& getItemList() { return mItems; }

private:
    // Lets go of the held item when it is this record or one of its group's members.
    void releaseHeldItemOf(const char* name);

    InventoryItemFactory* mDefinitions;
    HeldItemKeeper* mHeld;
    std::vector<InventoryItem*> mItems;
};

}  // namespace HOG
