#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/buddy_allocator.h"
#include "foundation/mutex.h"
#include "foundation/singleton.h"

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
// The stack pool is one per thread (made on a thread's first use, given back when the
// thread ends): its take-use-rewind pattern cannot be shared, since one thread's
// rewind would free the other's live block.
class EngineAllocators : public Singleton<EngineAllocators> {
public:
    static constexpr size_t kStackCapacity = 524288;

    EngineAllocators() = default;
    ~EngineAllocators() override;

    // Deletes existing pools, then creates both.
    void createAllocators();

    // The calling thread's stack pool; null until the pools are created.
    StackAllocator* getStackAllocator();
    EngineBuddyAllocator* getBuddyAllocator() { return mBuddyAllocator; }

private:
    struct ThreadStack;
    static thread_local ThreadStack tThreadStack;
    void deleteStacks();
    // Deletes a thread's stack and takes it off its owner's list, unless the owner's
    // pools are gone (and the stack with them): the owner may no longer exist, which
    // only the live generations tell. The caller holds the stacks' lock.
    static void dropStack(EngineAllocators* owner, uint64_t generation, StackAllocator* stack);

    // Changes with every creation of the pools, so a thread never keeps a stale one.
    uint64_t mGeneration = 0;
    std::vector<StackAllocator*> mStacks;
    EngineBuddyAllocator* mBuddyAllocator = nullptr;
};

}  // namespace QN
