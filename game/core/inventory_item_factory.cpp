/*
 * Turns the entries of an XML table into fixed-size records and keeps a picture for those in play.
 * Each record is a block of the pool, and its block number also picks its slot in the picture
 * table, so the two stay paired without a pointer in the record. Loading first gives the old
 * blocks back, then takes one block per entry and appends it to the definition list that lookups
 * walk in order. The present flag, set elsewhere, decides in updateSprites which pictures are
 * loaded or released.
 */
#include "inventory_item_factory.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>

#include "drawing/fast_sprite.h"
#include "foundation/fatal_error.h"
#include "drawing/sprite_manager.h"
#include "data_readers/xml_data_reader.h"

namespace HOG {

namespace {

constexpr char kSource[] = "inventory_item_factory";

// Keeps at most the field's size less one characters, terminated.
void copyText(char (&field)[InventoryItem::kTextSize], const std::string& value) {
    // The field holds 64 bytes, so an 80-character value keeps its first 63, and a later search by
    // the full text no longer matches.
    const size_t length = std::min(value.size(), InventoryItem::kTextSize - 1);
    std::memcpy(field, value.data(), length);
    field[length] = '\0';
}

QN::SpriteManager<QN::FastSprite>* fastSprites() { return QN::SpriteManager<QN::FastSprite>::getInstancePtr(); }

}  // namespace

void InventoryItem::reset() {
    // Also wipes the free-list index left in the first word, which is where id lives.
    std::memset(this, 0, sizeof(*this));
    usesLeft = 1;
    useCount = 1;
}

InventoryItemPool::InventoryItemPool() {
    mBlocks = static_cast<unsigned char*>(std::calloc(kCount, kBlockSize));
    for (int32_t i = 0; i < kCount; ++i) {
        // Block 0 points to 1, block 1 to 2, and so on to block 511, which holds -1 as the end.
        const int32_t next = i + 1 < kCount ? i + 1 : -1;
        std::memcpy(mBlocks + static_cast<size_t>(i) * kBlockSize, &next, sizeof(next));
    }
    mFreeHead = 0;
    mFreeCount = kCount;
}

InventoryItemPool::~InventoryItemPool() { std::free(mBlocks); }

InventoryItem* InventoryItemPool::allocate() {
    if (mFreeHead < 0) return nullptr;
    unsigned char* slot = mBlocks + static_cast<size_t>(mFreeHead) * kBlockSize;
    // The next index must be read before reset() zeroes the block. On a fresh pool this hands out
    // block 0, moves the head to 1 and leaves 511 free.
    std::memcpy(&mFreeHead, slot, sizeof(mFreeHead));
    --mFreeCount;
    InventoryItem* item = new (slot) InventoryItem;
    item->reset();
    return item;
}

void InventoryItemPool::free(InventoryItem* item) {
    if (item == nullptr) return;
    const int32_t index = indexOf(item);
    // Overwrites id; the other fields keep their bytes until the block is taken again. The item
    // must come from this pool and be given back once, since a second time would link the block to
    // itself.
    std::memcpy(item, &mFreeHead, sizeof(mFreeHead));
    mFreeHead = index;
    ++mFreeCount;
}

int32_t InventoryItemPool::indexOf(const InventoryItem* item) const {
    // Whole blocks from the start: a byte offset of 568 is 568 / 284 = block 2. The pointer must
    // lie inside this pool.
    return static_cast<int32_t>((reinterpret_cast<const unsigned char*>(item) - mBlocks) /
                                static_cast<std::ptrdiff_t>(kBlockSize));
}

InventoryItem* InventoryItemPool::block(int32_t index) {
    return reinterpret_cast<InventoryItem*>(mBlocks + static_cast<size_t>(index) * kBlockSize);
}

InventoryItemFactory::InventoryItemFactory() { mItems.reserve(kMaxItems); }

InventoryItemFactory::~InventoryItemFactory() { clear(); }

int InventoryItemFactory::load() {
    // Records handed out earlier go back to the pool here, so pointers to them must not be used
    // after a load.
    clear();
    QN::XmlDataReader reader;
    if (!reader.load("inventory_items_xml", "default")) return 1;
    if (!reader.openTable("items")) return 1;
    for (auto it = reader.begin(); it != reader.end(); ++it) {
        std::string name, spriteFile, spriteTable, groupName;
        int id = 0, maxGroupCount = 0, useCount = 1;
        bool isGroup = false;
        reader.getString("name", &name);
        reader.getInt("id", &id);
        reader.getString("spriteFile", &spriteFile);
        reader.getString("spriteTable", &spriteTable);
        reader.getBool("isGroup", &isGroup);
        reader.getInt("maxItemsInGroupNum", &maxGroupCount);
        reader.getString("partOfGroup", &groupName);
        if (!reader.getInt("multiUseCounter", &useCount)) useCount = 1;
        // An item must be removable: a count of 0 or less would keep it forever.
        if (useCount < 1) useCount = 1;

        InventoryItem* item = allocItem();
        item->id = id;
        copyText(item->name, name);
        copyText(item->spriteFile, spriteFile);
        copyText(item->spriteTable, spriteTable);
        item->isGroup = isGroup ? 1 : 0;
        item->maxGroupCount = maxGroupCount;
        copyText(item->groupName, groupName);
        item->useCount = useCount;
        item->usesLeft = useCount;
    }
    return 1;
}

InventoryItem* InventoryItemFactory::allocItem() {
    InventoryItem* item = mPool.allocate();
    if (item == nullptr) {
        // The index below needs a real block, so an exhausted pool has to end here.
        QN::reportAssert("QN", "ERROR: Failed to allocate memory on pool for inventory item", kSource, __LINE__);
    }
    mSprites[mPool.indexOf(item)] = nullptr;
    mItems.push_back(item);
    return item;
}

void InventoryItemFactory::clear() {
    // Blocks go back in list order and come out in reverse: with blocks 0, 1 and 2 in use, the
    // next allocation after this gets block 2.
    for (InventoryItem* item : mItems) {
        releaseSprite(item);
        mPool.free(item);
    }
    mItems.clear();
}

void InventoryItemFactory::releaseSprites() {
    for (InventoryItem* item : mItems) releaseSprite(item);
}

void InventoryItemFactory::loadSprite(InventoryItem* item) {
    if (item == nullptr || item->isSpriteLoaded()) return;
    if (item->spriteFile[0] == '\0' || item->spriteTable[0] == '\0') return;
    QN::SpriteManager<QN::FastSprite>* sprites = fastSprites();
    if (sprites == nullptr) return;
    // This runs on the streaming thread: a missing picture must not end the game.
    QN::FastSprite* sprite = sprites->tryLoadSprite(item->spriteFile, item->spriteTable, "default");
    // The flag stays clear after a failed load, so updateSprites tries this item again on its next
    // pass.
    if (sprite == nullptr) return;
    mSprites[mPool.indexOf(item)] = sprite;
    item->setSpriteLoaded(true);
}

void InventoryItemFactory::releaseSprite(InventoryItem* item) {
    if (item == nullptr) return;
    // A reference to the table slot, so the null assigned below empties the slot even when there
    // is no sprite manager.
    QN::FastSprite*& sprite = mSprites[mPool.indexOf(item)];
    if (sprite != nullptr) {
        if (QN::SpriteManager<QN::FastSprite>* sprites = fastSprites()) sprites->releaseSprite(sprite);
    }
    sprite = nullptr;
    item->setSpriteLoaded(false);
}

QN::FastSprite* InventoryItemFactory::getSprite(const InventoryItem* item) const {
    // The flag is tested before the slot is read, matching loadSprite, which fills the slot before
    // it sets the flag.
    if (item == nullptr || !item->isSpriteLoaded()) return nullptr;
    return mSprites[mPool.indexOf(item)];
}

void InventoryItemFactory::updateSprites() {
    // Walks all definitions rather than the inventory's list, so only the two flags matter. Items
    // whose flags agree are left alone.
    for (InventoryItem* item : mItems) {
        if (!item->isPresent() && item->isSpriteLoaded()) {
            releaseSprite(item);
        } else if (item->isPresent() && !item->isSpriteLoaded()) {
            loadSprite(item);
        }
    }
}

InventoryItem* InventoryItemFactory::findItem(const char* name) const {
    // Names are not checked for duplicates on loading; the entry read first wins. A null name
    // finds nothing.
    auto it = findInventoryItem(mItems.begin(), mItems.end(), name);
    return it != mItems.end() ? *it : nullptr;
}

}  // namespace HOG
