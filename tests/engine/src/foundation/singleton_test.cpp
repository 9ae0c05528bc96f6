/*
 * Tests the singleton base class: the instance is registered by its constructor and forgotten by
 * its destructor. getInstancePtr reports a missing instance as null, while getInstance treats it
 * as fatal.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include "fatal_test.h"
#include "foundation/singleton.h"

namespace SingletonTest {

// No object of this class is made, so asking for its instance fails from the start.
class MissingManager : public QN::Singleton<MissingManager> {};
class Manager : public QN::Singleton<Manager> {
public:
    int value = 7;
};

}  // namespace SingletonTest

namespace {

TEST(Singleton, InstanceLivesFromConstructionToDestruction) {
    EXPECT_EQ(SingletonTest::Manager::getInstancePtr(), nullptr);
    {
        // A local object is enough to become the instance; its scope decides how long it stays
        // registered.
        SingletonTest::Manager manager;
        EXPECT_EQ(SingletonTest::Manager::getInstance(), &manager);
        EXPECT_EQ(SingletonTest::Manager::getInstance()->value, 7);
    }
    EXPECT_EQ(SingletonTest::Manager::getInstancePtr(), nullptr);
}

TEST(SingletonDeathTest, MissingInstanceIsFatal) {
    QN_EXPECT_FATAL({ SingletonTest::MissingManager::getInstance(); },
                    "Name:\n  QN\n\nDescription:\n  Singleton not initialized: class SingletonTest::MissingManager\n\n"
                    "File:\n  singleton\n\nLine:\n  40\n");
}

TEST(SingletonDeathTest, InstanceAskedForAfterDeletionIsFatal) {
    // Construction and deletion both happen inside the fatal block, so the failure shows that the
    // destructor cleared the pointer.
    QN_EXPECT_FATAL(
        {
            delete new SingletonTest::Manager;
            SingletonTest::Manager::getInstance();
        },
        "Singleton not initialized: class SingletonTest::Manager\n");
}

}  // namespace
