/*
 * Checks an allocator that hands out power-of-two blocks of 16 KB units from a 2 MB arena, each
 * block aligned to its own size. The tests compare the returned pointers, turned into unit
 * numbers, with the table of units in use. The expected numbers are exact because the lowest
 * fitting place is taken. dealloc() is told the size again, so a test passes the size it asked
 * for, save where a wrong one is the point.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "foundation/buddy_allocator.h"
#include "foundation/engine_allocators.h"
#include "fatal_test.h"

namespace {

constexpr size_t kUnit = 16384;
constexpr size_t kArena = 2097152;

class BuddyAllocatorTest : public ::testing::Test {
protected:
    size_t unitOf(const void* p) const { return (static_cast<const uint8_t*>(p) - buddy.arena()) / kUnit; }
    size_t usedUnits() const {
        size_t n = 0;
        for (size_t i = 0; i < EngineBuddyAllocator::kUnitCount; ++i) n += buddy.isUnitUsed(i) ? 1 : 0;
        return n;
    }
    // Fills the arena from the bottom, so blocks[i] is unit i, which the callers rely on. A failed
    // ASSERT leaves just this helper, not the test.
    void fillWithSingleUnits(std::vector<void*>& blocks) {
        for (size_t i = 0; i < EngineBuddyAllocator::kUnitCount; ++i) {
            void* p = buddy.alloc(kUnit);
            ASSERT_NE(p, nullptr) << i;
            blocks.push_back(p);
        }
    }
    EngineBuddyAllocator buddy;
};

// The size is rounded up to whole units and then to a power of two: 2 * kUnit + 1 needs three
// units and takes four. Zero still takes one.
TEST_F(BuddyAllocatorTest, BlockSizeByRequest) {
    struct Case {
        size_t size;
        size_t units;
    } cases[] = {
        {0, 1},           {1, 1},           {kUnit, 1},          {kUnit + 1, 2},       {2 * kUnit, 2},
        {2 * kUnit + 1, 4}, {kArena / 2, 64}, {kArena / 2 + 1, 128}, {kArena, 128},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EngineBuddyAllocator::unitsForSize(c.size), c.units) << c.size;
        EngineBuddyAllocator fresh;
        void* p = fresh.alloc(c.size);
        ASSERT_EQ(p, fresh.arena()) << c.size;
        for (size_t i = 0; i < EngineBuddyAllocator::kUnitCount; ++i) {
            EXPECT_EQ(fresh.isUnitUsed(i), i < c.units) << c.size << " unit " << i;
        }
        fresh.dealloc(p, c.size);
        EXPECT_FALSE(fresh.isUnitUsed(0));
    }
}

TEST_F(BuddyAllocatorTest, TwoUnitBlocksStartOnEvenUnits) {
    void* one = buddy.alloc(kUnit);
    EXPECT_EQ(unitOf(one), 0u);
    // Unit 1 is free, but a block of two must start on an even unit, so it goes to 2 and 3.
    void* two = buddy.alloc(kUnit + 1);
    EXPECT_EQ(unitOf(two), 2u);
    EXPECT_FALSE(buddy.isUnitUsed(1));
    EXPECT_EQ(unitOf(buddy.alloc(1)), 1u);  // the gap is still a single unit
    EXPECT_EQ(usedUnits(), 4u);
}

TEST_F(BuddyAllocatorTest, LargeRequests) {
    EXPECT_EQ(buddy.alloc(kArena + 1), nullptr);
    EXPECT_EQ(usedUnits(), 0u);
    void* whole = buddy.alloc(kArena / 2 + 1);
    EXPECT_EQ(whole, buddy.arena());
    EXPECT_EQ(usedUnits(), 128u);
    EXPECT_EQ(buddy.alloc(0), nullptr);
    buddy.dealloc(whole, kArena / 2 + 1);
    EXPECT_EQ(usedUnits(), 0u);
}

TEST_F(BuddyAllocatorTest, ExhaustionAndAlignedReuse) {
    std::vector<void*> blocks;
    fillWithSingleUnits(blocks);
    EXPECT_EQ(buddy.alloc(1), nullptr);

    // Units 1 and 2 are free but do not form an aligned pair.
    buddy.dealloc(blocks[1], kUnit);
    buddy.dealloc(blocks[2], kUnit);
    EXPECT_EQ(buddy.alloc(2 * kUnit), nullptr);

    // Units 0 and 1 do.
    buddy.dealloc(blocks[0], kUnit);
    void* pair = buddy.alloc(2 * kUnit);
    EXPECT_EQ(unitOf(pair), 0u);
    EXPECT_EQ(unitOf(buddy.alloc(kUnit)), 2u);
    EXPECT_EQ(buddy.alloc(kUnit), nullptr);
}

// Nothing is called between the frees and the request for the whole arena: two free halves must
// count as one free block at once.
TEST_F(BuddyAllocatorTest, FreedHalvesMergeByThemselves) {
    void* a = buddy.alloc(kArena / 2);
    void* b = buddy.alloc(kArena / 2);
    EXPECT_EQ(unitOf(b), 64u);
    EXPECT_EQ(buddy.alloc(kArena), nullptr);
    buddy.dealloc(a, kArena / 2);
    buddy.dealloc(b, kArena / 2);
    EXPECT_EQ(buddy.alloc(kArena), buddy.arena());
}

TEST_F(BuddyAllocatorTest, OversizedFreeNearTheEndStaysInsideTheTable) {
    std::vector<void*> blocks;
    fillWithSingleUnits(blocks);
    // The size claims 128 units from the last one on. Only unit 127 may be cleared, with no write
    // past the table.
    buddy.dealloc(blocks[127], kArena);
    EXPECT_EQ(usedUnits(), 127u);
    EXPECT_EQ(unitOf(buddy.alloc(1)), 127u);
}

TEST_F(BuddyAllocatorTest, ExternalArenaIsUsedAndNotOwned) {
    std::vector<uint8_t> storage(kArena);
    {
        // The inner scope destroys the allocator first. If it freed the vector's storage, the
        // check below would read freed memory and the vector would free it again.
        EngineBuddyAllocator external(storage.data());
        void* p = external.alloc(100);
        EXPECT_EQ(p, storage.data());
        std::memset(p, 0xAB, 100);
    }
    EXPECT_EQ(storage[99], 0xAB);  // still ours after the allocator went
}

using BuddyAllocatorDeathTest = BuddyAllocatorTest;

TEST_F(BuddyAllocatorDeathTest, FreeingAPointerOutsideTheArenaIsFatal) {
    // The pattern also holds the place of the check in the allocator's source, so moving that
    // check means changing the pattern.
    const char* pattern =
        "BuddyAllocator::dealloc\\(\\), Bad pointer specified[[:space:]]+File:[[:space:]]+buddy_allocator"
        "[[:space:]]+Line:[[:space:]]+175";
    uint8_t outside = 0;
    QN_EXPECT_FATAL({ buddy.dealloc(&outside, kUnit); }, pattern);
    // The end of the arena is one past its last byte and already counts as outside.
    QN_EXPECT_FATAL({ buddy.dealloc(const_cast<uint8_t*>(buddy.arena()) + kArena, kUnit); }, pattern);
}

TEST_F(BuddyAllocatorTest, ConcurrentAllocationFromTwoThreads) {
    // Each thread holds up to 40 units at once, so both together always fit; a race in
    // the unit table would hand the same unit to both.
    constexpr int kRounds = 200;
    constexpr int kHeld = 40;
    // Each thread writes its own tag over whole units and looks at both ends before freeing, so a
    // unit given to both can show a wrong byte. Failures are counted per thread and read after
    // join(), which keeps the counters themselves out of any race.
    auto worker = [this](uint8_t tag, int* failures) {
        for (int round = 0; round < kRounds; ++round) {
            uint8_t* held[kHeld];
            for (int i = 0; i < kHeld; ++i) {
                held[i] = static_cast<uint8_t*>(buddy.alloc(kUnit));
                if (held[i] == nullptr) {
                    ++*failures;
                    continue;
                }
                std::memset(held[i], tag, kUnit);
            }
            for (int i = 0; i < kHeld; ++i) {
                if (held[i] == nullptr) continue;
                if (held[i][0] != tag || held[i][kUnit - 1] != tag) ++*failures;
                buddy.dealloc(held[i], kUnit);
            }
        }
    };
    int failures1 = 0;
    int failures2 = 0;
    std::thread t1(worker, uint8_t(1), &failures1);
    std::thread t2(worker, uint8_t(2), &failures2);
    t1.join();
    t2.join();
    EXPECT_EQ(failures1, 0);
    EXPECT_EQ(failures2, 0);
    EXPECT_EQ(usedUnits(), 0u);
}

}  // namespace
