#pragma once

#include <cstddef>
#include <cstdint>

#include "buddy_allocator.h"
#include "mutex.h"
#include "singleton.h"

// A mark-and-release pool: blocks are freed by rewinding to the offset of a block.
// Blocks start on 16-byte boundaries; the pool takes its own lock.
class StackAllocator {
public:
    static constexpr size_t kAlignment = 16;

    explicit StackAllocator(size_t capacity);
    ~StackAllocator();
    StackAllocator(const StackAllocator&) = delete;
    StackAllocator& operator=(const StackAllocator&) = delete;

    // Null (and nothing changed) when fewer than size bytes are free after aligning the fill.
    void* alloc(size_t size, size_t* outOffset = nullptr);
    // Frees everything above the offset.
    void rewind(size_t offset);

    size_t getCapacity() const { return mCapacity; }
    size_t getUsed() const;

private:
    uint8_t* mBuffer;
    size_t mCapacity;
    size_t mUsed = 0;
    mutable QN::Mutex mLock;
};

using EngineBuddyAllocator = BuddyAllocator<2097152, 16384>;

namespace QN {

// Owns the engine's two pools: 512 KiB of stack scratch and the 2 MiB buddy arena.
class EngineAllocators : public Singleton<EngineAllocators> {
public:
    static constexpr size_t kStackCapacity = 524288;

    EngineAllocators() = default;
    ~EngineAllocators() override;

    // Deletes existing pools, then creates both.
    void createAllocators();

    StackAllocator* getStackAllocator() { return mStackAllocator; }
    EngineBuddyAllocator* getBuddyAllocator() { return mBuddyAllocator; }

private:
    StackAllocator* mStackAllocator = nullptr;
    EngineBuddyAllocator* mBuddyAllocator = nullptr;
};

}  // namespace QN
