/*
 * Walks the memory manager singleton through its life: absent at first, made by one call, handed
 * back unchanged by a second, gone after destruction. Both tests first assert that no instance
 * exists, so an instance left behind by an earlier test in the same process shows up there.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "fatal_test.h"
#include "foundation/memory_manager.h"

namespace {

TEST(MemoryManager, CreatedOnceAndDestroyedAtTheEnd) {
    ASSERT_EQ(QN::MemoryManager::getInstancePtr(), nullptr);
    QN::MemoryManager* manager = QN::MemoryManager::createMemoryManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(QN::MemoryManager::getInstance(), manager);
    EXPECT_EQ(QN::MemoryManager::createMemoryManager(), manager);  // exists: not created again
    EXPECT_TRUE(manager->isEnabled());
    EXPECT_EQ(manager->getRecordCount(), 0u);

    QN::MemoryManager::destroyMemoryManager();
    EXPECT_EQ(QN::MemoryManager::getInstancePtr(), nullptr);
}

TEST(MemoryManagerDeathTest, DestroyWithoutInstanceIsFatal) {
    ASSERT_EQ(QN::MemoryManager::getInstancePtr(), nullptr);
    QN_EXPECT_FATAL({ QN::MemoryManager::destroyMemoryManager(); }, "Singleton not initialized: .*MemoryManager");
}

}  // namespace
