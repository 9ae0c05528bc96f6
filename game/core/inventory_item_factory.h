// The inventory items the game knows, read from "inventory_items_xml" into records of a
// fixed pool. A record is both the item's definition and its state in the current game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace QN {
class FastSprite;
}

namespace HOG {

// One item. The save game stores these 284 bytes as they are, so the layout is fixed. The
// picture does not fit the record's 4-byte sprite word on a 64-bit build: the factory keeps
// it beside the pool, one per block, and the word stays 0.
struct InventoryItem {
    static constexpr size_t kTextSize = 64;

    int32_t id;
    char name[kTextSize];
    char spriteFile[kTextSize];
    char spriteTable[kTextSize];
    uint8_t present;
    uint8_t spriteLoaded;
    uint8_t isGroup;
    uint8_t unused;
    int32_t groupCount;
    int32_t maxGroupCount;
    char groupName[kTextSize];
    int32_t usesLeft;
    int32_t useCount;
    uint32_t spriteWord;

    // The state of a block freshly taken from the pool.
    void reset();
    bool hasGroup() const { return groupName[0] != '\0'; }

    // The view streamer's thread reads these two flags while the main thread changes the
    // inventory, and the main thread reads the picture the streamer loads: every access but
    // a copy of the whole record (the save game's, under the streamer's lock) is atomic. The
    // record stays raw bytes, so these are the compiler's atomic operations on its fields.
    bool isPresent() const { return __atomic_load_n(&present, __ATOMIC_ACQUIRE) != 0; }
    void setPresent(bool value) { __atomic_store_n(&present, static_cast<uint8_t>(value ? 1 : 0), __ATOMIC_RELEASE); }
    bool isSpriteLoaded() const { return __atomic_load_n(&spriteLoaded, __ATOMIC_ACQUIRE) != 0; }
    // Set after the picture is in place, so a reader that sees the flag sees the picture.
    void setSpriteLoaded(bool value) {
        __atomic_store_n(&spriteLoaded, static_cast<uint8_t>(value ? 1 : 0), __ATOMIC_RELEASE);
    }
};
static_assert(sizeof(InventoryItem) == 284, "an item record is 284 bytes in the save game");
static_assert(alignof(InventoryItem) == 4, "item records sit back to back in the pool");
static_assert(offsetof(InventoryItem, name) == 4 && offsetof(InventoryItem, spriteFile) == 68 &&
                  offsetof(InventoryItem, spriteTable) == 132,
              "item record layout: texts");
static_assert(offsetof(InventoryItem, present) == 196 && offsetof(InventoryItem, spriteLoaded) == 197 &&
                  offsetof(InventoryItem, isGroup) == 198,
              "item record layout: flags");
static_assert(offsetof(InventoryItem, groupCount) == 200 && offsetof(InventoryItem, maxGroupCount) == 204 &&
                  offsetof(InventoryItem, groupName) == 208,
              "item record layout: group");
static_assert(offsetof(InventoryItem, usesLeft) == 272 && offsetof(InventoryItem, useCount) == 276 &&
                  offsetof(InventoryItem, spriteWord) == 280,
              "item record layout: uses and sprite word");
static_assert(std::is_trivially_copyable<InventoryItem>::value, "item records are copied as raw bytes");

// The first record in [first, last) named exactly name, or last.
template <typename It>
It findInventoryItem(It first, It last, const char* name) {
    if (name == nullptr) return last;
    for (; first != last; ++first) {
        if (std::strcmp((*first)->name, name) == 0) return first;
    }
    return last;
}

// The blocks of item records with their index free list: a freed block's first word holds
// the index of the next free block (-1 ends the list), and the block freed last is handed
// out first.
class InventoryItemPool {
public:
    static constexpr int32_t kCount = 512;
    static constexpr size_t kBlockSize = sizeof(InventoryItem);

    InventoryItemPool();
    ~InventoryItemPool();
    InventoryItemPool(const InventoryItemPool&) = delete;
    InventoryItemPool& operator=(const InventoryItemPool&) = delete;

    // Null when every block is taken.
    InventoryItem* allocate();
    void free(InventoryItem* item);

    int32_t indexOf(const InventoryItem* item) const;
    InventoryItem* block(int32_t index);
    int32_t getFreeHead() const { return mFreeHead; }
    int32_t getFreeCount() const { return mFreeCount; }
    // The head and count of a free list the save loader linked through the blocks.
    void setFreeList(int32_t head, int32_t freeCount) {
        mFreeHead = head;
        mFreeCount = freeCount;
    }
    // The raw blocks, for the save game.
    unsigned char* getBlocks() { return mBlocks; }

private:
    int32_t mFreeHead = -1;
    unsigned char* mBlocks = nullptr;
    int32_t mFreeCount = 0;
};

class InventoryItemFactory {
public:
    static constexpr size_t kMaxItems = InventoryItemPool::kCount;

    InventoryItemFactory();
    ~InventoryItemFactory();
    InventoryItemFactory(const InventoryItemFactory&) = delete;
    InventoryItemFactory& operator=(const InventoryItemFactory&) = delete;

    // Every earlier definition goes back to the pool with its state, then the file's
    // entries are read in order. A missing file or "items" list leaves none. Returns 1.
    int load();
    // A reset block appended to the definitions; an exhausted pool is fatal.
    InventoryItem* allocItem();
    // Releases every picture and gives every block back.
    void clear();
    void releaseSprites();

    // The item's picture from its sprite file and table, when it has none yet and both are
    // given. A picture that cannot be read is logged and the item stays without one.
    void loadSprite(InventoryItem* item);
    void releaseSprite(InventoryItem* item);
    QN::FastSprite* getSprite(const InventoryItem* item) const;
    // Pictures follow presence: loaded for carried items, released for the others (the
    // streaming thread's pass).
    void updateSprites();

    InventoryItem* findItem(const char* name) const;
    const std::vector<InventoryItem*>& getItems() const { return mItems; }
    std::vector<InventoryItem*>::const_iterator begin() const { return mItems.begin(); }
    std::vector<InventoryItem*>::const_iterator end() const { return mItems.end(); }
    InventoryItemPool& getPool() { return mPool; }
    // The save loader rebuilds the list from the records in use.
    std::vector<InventoryItem*>& getItemList() { return mItems; }

private:
    InventoryItemPool mPool;
    std::vector<InventoryItem*> mItems;
    // Indexed by pool block.
    QN::FastSprite* mSprites[InventoryItemPool::kCount] = {};
};

}  // namespace HOG
