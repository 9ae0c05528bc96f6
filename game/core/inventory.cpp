/*
 * Keeps a list of borrowed item records and the steps by which one enters or leaves it. Adding
 * looks the name up in the definitions, refills the record's uses, marks it present and appends
 * it, after the group's own record if that is not carried yet. Removing spends one use; when none
 * is left it lets go of the held item, tells the listeners and then drops the record. Listeners
 * may change the list while they are told, so a position found before a message is not relied on
 * after it.
 */
#include "inventory.h"

#include <algorithm>
#include <cstring>

#include "event_sound_player.h"
#include "inventory_item_factory.h"
#include "foundation/log_system.h"

namespace HOG {

namespace {

bool isEmpty(const char* text) { return text == nullptr || text[0] == '\0'; }

}  // namespace

Inventory::Inventory(InventoryItemFactory* definitions, HeldItemKeeper* held) : mDefinitions(definitions), mHeld(held) {
    mItems.reserve(kReservedItems);
}

Inventory::~Inventory() { clear(); }

bool Inventory::isItemPresent(const char* name) const {
    const bool present = !isEmpty(name) && findInventoryItem(mItems.begin(), mItems.end(), name) != mItems.end();
    QN::log("Inventory::isItemPresent(%s) = %s", name != nullptr ? name : "", present ? "true" : "false");
    return present;
}

int Inventory::addItem(const char* name, bool notify) {
    if (isEmpty(name)) return 1;
    if (findInventoryItem(mItems.begin(), mItems.end(), name) != mItems.end()) {
        QN::log("Inventory::addItem(%s) ERROR: Item is already exists!", name);
        return 1;
    }
    InventoryItem* item = mDefinitions != nullptr ? mDefinitions->findItem(name) : nullptr;
    if (item == nullptr) {
        QN::log("Inventory::addItem(%s) ERROR: Item is not exists!", name);
        return 1;
    }
    if (!item->hasGroup()) {
        addItemAsSingleObject(item);
    } else if (addItemToGroup(item) == 1) {
        return 1;
    }
    if (!notify) return 0;
    sendMessage(GameMessage::withText(GMT_ITEM_ADDED, name, this));
    if (EventSoundPlayer* sounds = EventSoundPlayer::getInstancePtr()) sounds->play(SoundEventType::ITEM_ADDED);
    return 0;
}

void Inventory::addItemAsSingleObject(InventoryItem* item) {
    QN::log("Inventory::addItemAsSingleObject(%s) Success", item->name);
    item->setPresent(true);
    item->usesLeft = item->useCount;
    mItems.push_back(item);
}

int Inventory::addItemToGroup(InventoryItem* item) {
    auto carried = findInventoryItem(mItems.begin(), mItems.end(), item->groupName);
    if (carried != mItems.end()) {
        // The count goes up before the append because push_back may invalidate carried.
        ++(*carried)->groupCount;
        addItemAsSingleObject(item);
        return 0;
    }
    InventoryItem* group = mDefinitions != nullptr ? mDefinitions->findItem(item->groupName) : nullptr;
    if (group == nullptr) {
        QN::log("Inventory::addItem(%s) ERROR: Item group is not exists!", item->groupName);
        return 1;
    }
    group->setPresent(true);
    // A group item that left before comes back with all its uses, or it could never leave
    // again.
    group->usesLeft = group->useCount;
    // The group's record goes in ahead of its first member, and the message addItem sends names
    // only the member.
    mItems.push_back(group);
    ++group->groupCount;
    addItemAsSingleObject(item);
    return 0;
}

void Inventory::releaseHeldItemOf(const char* name) {
    if (mHeld == nullptr) return;
    const InventoryItem* held = mHeld->getActiveInventoryItem();
    if (held == nullptr) return;
    // name must not be empty: an empty one would match the empty groupName of a held item that has
    // no group.
    if (std::strcmp(held->name, name) == 0 || std::strcmp(held->groupName, name) == 0) {
        mHeld->setActiveInventoryItem(nullptr);
    }
}

int Inventory::removeItem(const char* name) {
    if (isEmpty(name)) return 1;
    if (findInventoryItem(mItems.begin(), mItems.end(), name) == mItems.end()) {
        releaseHeldItemOf(name);
        return 1;
    }
    removeGroupMembers(name);
    // Telling listeners about the members may have changed the list, so the record is looked up
    // afresh.
    auto it = findInventoryItem(mItems.begin(), mItems.end(), name);
    if (it == mItems.end()) return 1;
    // With useCount 3 the first two calls leave usesLeft at 2 and 1 and the item stays; the third
    // brings it to 0 and goes on to remove it.
    InventoryItem* item = *it;
    // A record whose uses were already spent (a damaged count) leaves now rather than never.
    if (--item->usesLeft >= 1) return 0;
    releaseHeldItemOf(name);
    // Listeners are told while the record is still marked present, but with its last use already
    // spent.
    sendMessage(GameMessage::withObject(GMT_ITEM_REMOVED, item, this));
    if (item->isGroup != 0) item->groupCount = 0;
    item->setPresent(false);
    // The handlers may have changed the list: find the record again.
    it = std::find(mItems.begin(), mItems.end(), item);
    if (it != mItems.end()) mItems.erase(it);
    return 0;
}

void Inventory::removeGroupMembers(const char* groupName) {
    if (isEmpty(groupName)) return;
    // An index stays usable when a handler changes the list, while an iterator may not. It stands
    // still after a removal: in [a, m, n, b] with members m and n, erasing m at 1 moves n to 1,
    // and erasing n moves b there.
    for (size_t i = 0; i < mItems.size();) {
        InventoryItem* item = mItems[i];
        if (std::strcmp(item->groupName, groupName) != 0) {
            ++i;
            continue;
        }
        if (mHeld != nullptr && mHeld->getActiveInventoryItem() == item) mHeld->setActiveInventoryItem(nullptr);
        sendMessage(GameMessage::withObject(GMT_ITEM_REMOVED, item, this));
        item->setPresent(false);
        if (i < mItems.size() && mItems[i] == item) {
            mItems.erase(mItems.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void Inventory::clear() {
    if (mDefinitions != nullptr) {
        for (InventoryItem* item : mItems) mDefinitions->releaseSprite(item);
    }
    mItems.clear();
}

}  // namespace HOG
