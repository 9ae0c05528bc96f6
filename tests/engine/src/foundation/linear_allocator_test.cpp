#include <gtest/gtest.h>

#include <cstdint>

#include "foundation/linear_allocator.h"

namespace {

TEST(LinearAllocator, NewOneHasNoBufferAndGivesNothing) {
    QN::LinearAllocator allocator;
    EXPECT_EQ(allocator.getBuffer(), nullptr);
    EXPECT_EQ(allocator.getCapacity(), 0u);
    EXPECT_EQ(allocator.getUsed(), 0u);
    EXPECT_TRUE(allocator.isValid());
    EXPECT_TRUE(allocator.ownsBuffer());
    EXPECT_EQ(allocator.alloc(0), nullptr);
    EXPECT_EQ(allocator.alloc(12), nullptr);
}

TEST(LinearAllocator, HandsOutBlocksInOrderUntilFull) {
    uint8_t arena[4096];
    QN::LinearAllocator allocator;
    allocator.setExternalBuffer(arena, sizeof(arena));
    EXPECT_FALSE(allocator.ownsBuffer());

    // 341 blocks of 12 bytes use 4092; the 4 bytes left do not hold another.
    for (int i = 0; i < 341; ++i) {
        ASSERT_EQ(allocator.alloc(12), arena + i * 12) << i;
    }
    EXPECT_EQ(allocator.getUsed(), 4092u);
    EXPECT_EQ(allocator.alloc(12), nullptr);
    EXPECT_EQ(allocator.getUsed(), 4092u);
    EXPECT_EQ(allocator.alloc(4), arena + 4092);  // an exact fit still goes in
    EXPECT_EQ(allocator.alloc(1), nullptr);

    allocator.reset();
    EXPECT_EQ(allocator.getUsed(), 0u);
    EXPECT_EQ(allocator.alloc(12), arena);
    // Destruction leaves the external arena alone (the sanitizer would catch a delete).
}

}  // namespace
