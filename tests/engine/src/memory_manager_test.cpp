/*
 * Checks the life cycle of the memory manager singleton: a second create returns the instance that
 * exists, destroy leaves a null pointer, and destroy without an instance ends the process. Both
 * tests first assert that no instance exists, so a test that creates one must also destroy it.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "memory_manager.h"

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
    // The statement runs in a child process, so the environment variable set in it does not reach
    // other tests.
    EXPECT_EXIT(
        {
            setenv("QN_MESSAGEBOX_ANSWER", "cancel", 1);
            QN::MemoryManager::destroyMemoryManager();
        },
        ::testing::ExitedWithCode(255), "Singleton not initialized: .*MemoryManager");
}

}  // namespace
