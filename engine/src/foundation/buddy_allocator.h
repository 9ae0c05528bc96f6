#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/fatal_error.h"
#include "foundation/mutex.h"

// Hands out naturally aligned power-of-two blocks of minChunkSize units from an arena of
// maxChunkSize bytes. A block is free exactly when all its units are free, so freed
// neighbours merge by themselves. Each pool takes its own lock: the view-streaming
// thread parses XML too.
template <size_t maxChunkSize, size_t minChunkSize>
class BuddyAllocator {
    static_assert(minChunkSize > 0 && (minChunkSize & (minChunkSize - 1)) == 0, "minChunkSize must be a power of two");
    static_assert((maxChunkSize & (maxChunkSize - 1)) == 0, "maxChunkSize must be a power of two");
    static_assert(maxChunkSize >= minChunkSize, "arena smaller than a unit");

public:
    static constexpr size_t kUnitCount = maxChunkSize / minChunkSize;

    // Allocates its own arena.
    BuddyAllocator() : mArena(new uint8_t[maxChunkSize]), mOwnsArena(true) { init(); }
    // Works on an arena of maxChunkSize bytes that the caller owns.
    explicit BuddyAllocator(void* arena) : mArena(static_cast<uint8_t*>(arena)), mOwnsArena(false) { init(); }
    ~BuddyAllocator() {
        if (mOwnsArena) delete[] mArena;
    }
    BuddyAllocator(const BuddyAllocator&) = delete;
    BuddyAllocator& operator=(const BuddyAllocator&) = delete;

    // Null when no aligned block of the size's level is free. A size of 0 takes one unit.
    void* alloc(size_t size) {
        if (size > maxChunkSize) return nullptr;
        size_t units = unitsForSize(size);
        QN::ScopedLock lock(&mLock);
        for (size_t position = 0; position < kUnitCount; position += units) {
            if (!isRangeFree(position, units)) continue;
            std::memset(mUnits + position, 0xFF, units);
            return mArena + position * minChunkSize;
        }
        return nullptr;
    }

    // size must be the size the block was asked for.
    void dealloc(void* pointer, size_t size) {
        uintptr_t p = reinterpret_cast<uintptr_t>(pointer);
        uintptr_t begin = reinterpret_cast<uintptr_t>(mArena);
        if (p < begin || p - begin >= maxChunkSize) {
            QN::reportAssert("QN", "BuddyAllocator::dealloc(), Bad pointer specified", "buddy_allocator", 175);
        }
        size_t units = unitsForSize(size);
        size_t position = static_cast<size_t>(p - begin) / minChunkSize;
        // A wrong size must not clear entries beyond the table.
        if (units > kUnitCount - position) units = kUnitCount - position;
        QN::ScopedLock lock(&mLock);
        std::memset(mUnits + position, 0, units);
    }

    // Units of the block a request of this size takes: halve the block while half of it
    // still holds the size.
    static size_t unitsForSize(size_t size) {
        size_t block = maxChunkSize;
        while (block > minChunkSize && block / 2 >= size) block /= 2;
        return block / minChunkSize;
    }

    bool isUnitUsed(size_t unit) const { return mUnits[unit] != 0; }
    const uint8_t* arena() const { return mArena; }

private:
    void init() {
        std::memset(mUnits, 0, sizeof(mUnits));
        mLock.init(0);
    }

    bool isRangeFree(size_t position, size_t units) const {
        for (size_t i = 0; i < units; ++i) {
            if (mUnits[position + i] != 0) return false;
        }
        return true;
    }

    uint8_t* mArena;
    bool mOwnsArena;
    uint8_t mUnits[kUnitCount];
    QN::Mutex mLock;
};
