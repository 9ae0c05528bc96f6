/*
 * Exercises a bump-style stack allocator on its own, then the engine object that hands out a stack
 * per thread and a buddy pool. The stack tests pin down the layout rule the others rely on: a
 * block starts on the next multiple of 16, while the used count ends at the last byte asked for,
 * without trailing padding. The engine tests need createAllocators() to run before a pool is used,
 * and they check that calling it again starts afresh.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "foundation/engine_allocators.h"

namespace {

bool isAligned16(const void* p) { return reinterpret_cast<uintptr_t>(p) % 16 == 0; }

TEST(StackAllocator, ExactFitSucceedsAndOneByteMoreFails) {
    StackAllocator stack(64);
    // Starts at a nonzero value so the check for 0 proves that alloc wrote the offset.
    size_t offset = 99;
    void* first = stack.alloc(10, &offset);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(stack.getUsed(), 10u);

    // The next block starts at 16, so 48 bytes are left.
    EXPECT_EQ(stack.alloc(49, &offset), nullptr);
    EXPECT_EQ(stack.getUsed(), 10u);
    EXPECT_EQ(offset, 0u);  // untouched on failure

    void* second = stack.alloc(48, &offset);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(offset, 16u);
    EXPECT_EQ(static_cast<uint8_t*>(second) - static_cast<uint8_t*>(first), 16);
    EXPECT_EQ(stack.getUsed(), 64u);
    EXPECT_EQ(stack.alloc(1), nullptr);
    EXPECT_NE(stack.alloc(0), nullptr);  // nothing asked, nothing missing
}

TEST(StackAllocator, WholeCapacityInOneBlock) {
    StackAllocator stack(QN::EngineAllocators::kStackCapacity);
    // The refused request must take no space, or the full-size request after it would fail too.
    EXPECT_EQ(stack.alloc(QN::EngineAllocators::kStackCapacity + 1), nullptr);
    EXPECT_NE(stack.alloc(QN::EngineAllocators::kStackCapacity), nullptr);
    EXPECT_EQ(stack.alloc(1), nullptr);
}

TEST(StackAllocator, RewindToTheOffsetFreesTheBlock) {
    StackAllocator stack(256);
    size_t keptOffset = 0;
    size_t tempOffset = 0;
    void* kept = stack.alloc(20, &keptOffset);
    void* temp = stack.alloc(100, &tempOffset);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(temp, nullptr);
    EXPECT_TRUE(isAligned16(kept));
    EXPECT_TRUE(isAligned16(temp));
    EXPECT_EQ(tempOffset, 32u);

    // The offset is the aligned start of the block, so rewinding leaves 32 bytes used, not 20: the
    // padding between the two blocks stays counted. The next 200 bytes then end at 232, within the
    // 256.
    stack.rewind(tempOffset);
    EXPECT_EQ(stack.getUsed(), 32u);
    size_t againOffset = 0;
    EXPECT_EQ(stack.alloc(200, &againOffset), temp);
    EXPECT_EQ(againOffset, tempOffset);

    stack.rewind(1000);  // above the fill: nothing changes
    EXPECT_EQ(stack.getUsed(), 232u);
    stack.rewind(keptOffset);
    EXPECT_EQ(stack.getUsed(), 0u);
}

TEST(StackAllocator, ConcurrentAllocationFromTwoThreads) {
    constexpr int kBlocks = 1000;
    StackAllocator stack(kBlocks * 2 * 32);
    std::vector<uint8_t*> blocks[2];
    // Each thread pushes only to its own vector, so the allocator is the only state they contend
    // for. A failed alloc ends the worker early, which shows up as a short vector in the size
    // checks after the joins.
    auto worker = [&stack, &blocks](int index) {
        for (int i = 0; i < kBlocks; ++i) {
            uint8_t* p = static_cast<uint8_t*>(stack.alloc(24));
            if (p == nullptr) return;
            // Each thread writes its own value, so blocks that overlap across threads would show
            // the wrong byte in the final check.
            for (int b = 0; b < 24; ++b) p[b] = static_cast<uint8_t>(index + 1);
            blocks[index].push_back(p);
        }
    };
    std::thread t1(worker, 0);
    std::thread t2(worker, 1);
    t1.join();
    t2.join();
    ASSERT_EQ(blocks[0].size(), static_cast<size_t>(kBlocks));
    ASSERT_EQ(blocks[1].size(), static_cast<size_t>(kBlocks));
    // A 24-byte block advances the next start by 32, but the last has no padding after it: 2000 *
    // 32 - 8 = 63992.
    EXPECT_EQ(stack.getUsed(), static_cast<size_t>(kBlocks * 2 * 32 - 8));
    for (int index = 0; index < 2; ++index) {
        for (uint8_t* p : blocks[index]) {
            EXPECT_TRUE(isAligned16(p));
            for (int b = 0; b < 24; ++b) ASSERT_EQ(p[b], index + 1);
        }
    }
}

TEST(EngineAllocators, PoolsAreCreatedAndRecreated) {
    QN::EngineAllocators allocators;
    EXPECT_EQ(QN::EngineAllocators::getInstancePtr(), &allocators);
    EXPECT_EQ(allocators.getStackAllocator(), nullptr);
    EXPECT_EQ(allocators.getBuddyAllocator(), nullptr);

    allocators.createAllocators();
    ASSERT_NE(allocators.getStackAllocator(), nullptr);
    ASSERT_NE(allocators.getBuddyAllocator(), nullptr);
    EXPECT_EQ(allocators.getStackAllocator()->getCapacity(), 524288u);
    EXPECT_NE(allocators.getStackAllocator()->alloc(524288), nullptr);
    void* block = allocators.getBuddyAllocator()->alloc(2097152);
    EXPECT_NE(block, nullptr);
    // The size is passed back along with the pointer, and matches the one allocated.
    allocators.getBuddyAllocator()->dealloc(block, 2097152);

    // A second creation replaces both pools with empty ones.
    allocators.getStackAllocator()->alloc(100);
    allocators.createAllocators();
    // The old stack had been filled to capacity, so zero here can only come from a new or emptied
    // one.
    EXPECT_EQ(allocators.getStackAllocator()->getUsed(), 0u);
    EXPECT_NE(allocators.getBuddyAllocator()->alloc(2097152), nullptr);
}

// Every thread takes and rewinds in a stack of its own, of the full capacity.
TEST(EngineAllocators, EachThreadHasItsOwnStack) {
    QN::EngineAllocators allocators;
    allocators.createAllocators();
    StackAllocator* mine = allocators.getStackAllocator();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(allocators.getStackAllocator(), mine);
    // Filling this stack first means the worker's full-size request can succeed only if its stack
    // has separate space.
    ASSERT_NE(mine->alloc(QN::EngineAllocators::kStackCapacity), nullptr);

    StackAllocator* theirs[2] = {nullptr, nullptr};
    bool wholeCapacity = false;
    // The worker only records results; the checks run here after join(), which makes its writes
    // visible. Afterwards its stack pointers are compared but not dereferenced, so the test does
    // not depend on that stack outliving the thread.
    std::thread worker([&] {
        theirs[0] = allocators.getStackAllocator();
        theirs[1] = allocators.getStackAllocator();
        wholeCapacity = theirs[0] != nullptr && theirs[0]->alloc(QN::EngineAllocators::kStackCapacity) != nullptr;
    });
    worker.join();
    EXPECT_NE(theirs[0], mine);
    EXPECT_EQ(theirs[0], theirs[1]);
    EXPECT_TRUE(wholeCapacity) << "the other thread's stack is full";
    EXPECT_EQ(mine->getUsed(), QN::EngineAllocators::kStackCapacity);

    // New pools give this thread a new, empty stack.
    allocators.createAllocators();
    // The stack is fetched again because the pointer held in mine came from the earlier pools.
    ASSERT_NE(allocators.getStackAllocator(), nullptr);
    EXPECT_EQ(allocators.getStackAllocator()->getUsed(), 0u);
}

}  // namespace
