/*
 * Exercises a slot pool with a free list, then the fixed-size slots of a variant data provider.
 * The pool hands out nothing until it is initialised; after that the tests follow the free count,
 * the free head and slot indices as slots are taken and given back. The provider likewise yields
 * null until its arena is set.
 */
#include "game_state/pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "variant_data.h"

#include "fatal_test.h"

namespace {

// On a typical 64-bit ABI the vtable pointer and the int pad to 16 bytes, just filling a SmallPool
// slot.
struct Counted {
    static int destroyed;
    virtual ~Counted() { ++destroyed; }
    int value = 7;
};
int Counted::destroyed = 0;

using SmallPool = HOG::Pool<3, 16>;

TEST(PoolTest, InitLinksEverySlotAndSetsTheFreeCount) {
    SmallPool pool;
    EXPECT_EQ(pool.getFreeCount(), 0);
    EXPECT_EQ(pool.getFreeHead(), -1);
    EXPECT_EQ(pool.take(), nullptr);
    pool.init();
    EXPECT_EQ(pool.getFreeCount(), 3);
    EXPECT_EQ(pool.getFreeHead(), 0);
}

TEST(PoolTest, SlotsComeInOrderThenTheLastFreedFirst) {
    SmallPool pool;
    pool.init();
    std::vector<int> order;
    void* slots[3];
    for (void*& slot : slots) {
        slot = pool.take();
        ASSERT_NE(slot, nullptr);
        order.push_back(pool.indexOf(slot));
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(pool.getFreeCount(), 0);
    EXPECT_EQ(pool.take(), nullptr);
    // Freeing 1 and then 0 leaves the list as 0, 1, so the takes below return them in that order.
    pool.give(slots[1]);
    pool.give(slots[0]);
    EXPECT_EQ(pool.getFreeCount(), 2);
    EXPECT_EQ(pool.indexOf(pool.take()), 0);
    EXPECT_EQ(pool.indexOf(pool.take()), 1);
    EXPECT_EQ(pool.take(), nullptr);
}

TEST(PoolTest, DestroyRunsTheDestructorAndNullDoesNothing) {
    SmallPool pool;
    pool.init();
    // The counter is static, so it is cleared before use.
    Counted::destroyed = 0;
    Counted* object = pool.construct<Counted>();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->value, 7);
    EXPECT_EQ(pool.getFreeCount(), 2);
    // The type is spelled out because nullptr gives nothing to deduce it from.
    pool.destroy<Counted>(nullptr);
    EXPECT_EQ(pool.getFreeCount(), 2);
    EXPECT_EQ(Counted::destroyed, 0);
    pool.destroy(object);
    EXPECT_EQ(Counted::destroyed, 1);
    EXPECT_EQ(pool.getFreeCount(), 3);
    EXPECT_EQ(pool.getFreeHead(), 0);
}

TEST(PoolTest, InitAgainRelinksFromScratch) {
    SmallPool pool;
    pool.init();
    void* a = pool.take();
    pool.take();
    // The free list is now 0, 2 with slot 1 still out; without a full relink the second take below
    // would give 2.
    pool.give(a);
    pool.init();
    EXPECT_EQ(pool.getFreeCount(), 3);
    EXPECT_EQ(pool.indexOf(pool.take()), 0);
    EXPECT_EQ(pool.indexOf(pool.take()), 1);
}

TEST(PoolTest, SlotSizesFromTypesKeepSlotsAligned) {
    EXPECT_EQ(HOG::poolSlotSizeFor(1100) % alignof(std::max_align_t), 0u);
    EXPECT_GE(HOG::poolSlotSizeFor(1100), 1100u);
    EXPECT_EQ(HOG::poolSlotSizeFor(768), 768u);
}

TEST(VariantDataTest, SlotsAreTwelveBytesAndOutOfRangeIsFatal) {
    unsigned char arena[12] = {};
    HOG::VariantDataProvider<3, 4> slots;
    EXPECT_EQ(slots.at(0), nullptr);
    slots.setData(arena);
    EXPECT_EQ(slots.at(0), arena);
    // Slot 2 starts at 2 * 4 = 8 bytes.
    EXPECT_EQ(slots.at(2), arena + 8);
    for (int index : {3, -1}) {
        // The expected text includes the reported line number, so a change to that number fails
        // this test.
        QN_EXPECT_FATAL(slots.at(index), "Description:\n  Variant data slot " + std::to_string(index) +
                                             " is outside the 3 slots\n\nFile:\n  variant_data\n\nLine:\n  40");
    }
}

}  // namespace
