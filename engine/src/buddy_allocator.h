#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "fatal_error.h"

// Hands out naturally aligned power-of-two blocks of minChunkSize units from an arena of
// maxChunkSize bytes. A block is free exactly when all its units are free, so freed
// neighbours merge by themselves. Each pool takes its own lock: the view-streaming
// thread parses XML too.
template <size_t maxChunkSize, size_t minChunkSize>
class BuddyAllocator {
    static_assert((maxChunkSize & (maxChunkSize - 1)) == 0, "maxChunkSize must be a power of two");
    static_assert((minChunkSize & (minChunkSize - 1)) == 0, "minChunkSize must be a power of two");
    static_assert(maxChunkSize >= minChunkSize, "arena smaller than a unit");

public:
    static constexpr size_t kUnitCount = maxChunkSize / minChunkSize;

    // Allocates its own arena.
    BuddyAllocator() : mArena(new uint8_t[maxChunkSize]), mOwnsArena(true) { std::memset(mUnits, 0, sizeof(mUnits)); }
    // Works on an arena of maxChunkSize bytes that the caller owns.
    explicit BuddyAllocator(void* arena) : mArena(static_cast<uint8_t*>(arena)), mOwnsArena(false) {
        std::memset(mUnits, 0, sizeof(mUnits));
    }
    ~BuddyAllocator() {
        if (mOwnsArena) delete[] mArena;
    }
    BuddyAllocator(const BuddyAllocator&) = delete;
    BuddyAllocator& operator=(const BuddyAllocator&) = delete;

    void* alloc(size_t size) {
        if (size > maxChunkSize) return nullptr;
        size_t units = unitsForSize(size);
        std::lock_guard<std::mutex> guard(mLock);
        for (size_t position = 0; position < kUnitCount; position += units) {
            bool free = true;
            for (size_t i = 0; i < units; ++i) {
                if (mUnits[position + i] != 0) {
                    free = false;
                    break;
                }
            }
            if (!free) continue;
            std::memset(mUnits + position, 0xFF, units);
            return mArena + position * minChunkSize;
        }
        return nullptr;
    }

    void dealloc(void* pointer, size_t size) {
        uint8_t* p = static_cast<uint8_t*>(pointer);
        if (p < mArena || p >= mArena + maxChunkSize) {
            QN::reportAssert("QN", "BuddyAllocator::dealloc(), Bad pointer specified", "buddy_allocator", 175);
        }
        size_t units = unitsForSize(size > maxChunkSize ? maxChunkSize : size);
        size_t position = static_cast<size_t>(p - mArena) / minChunkSize;
        if (position + units > kUnitCount) units = kUnitCount - position;
        std::lock_guard<std::mutex> guard(mLock);
        std::memset(mUnits + position, 0, units);
    }

    // Units of the block a request of this size takes.
    static size_t unitsForSize(size_t size) {
        size_t block = maxChunkSize;
        while (block > minChunkSize && block / 2 >= size) block /= 2;
        return block / minChunkSize;
    }

    bool isUnitUsed(size_t unit) const { return mUnits[unit] != 0; }
    const uint8_t* arena() const { return mArena; }

private:
    uint8_t* mArena;
    bool mOwnsArena;
    uint8_t mUnits[kUnitCount];
    std::mutex mLock;
};
