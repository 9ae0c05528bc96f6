/*
 * Checks that a singleton can be reached from its construction to its destruction, that
 * getInstancePtr answers null outside that span, and that getInstance there ends the process with
 * code 255 and a message naming the class.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include "singleton.h"

namespace SingletonTest {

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
        SingletonTest::Manager manager;
        EXPECT_EQ(SingletonTest::Manager::getInstance(), &manager);
        EXPECT_EQ(SingletonTest::Manager::getInstance()->value, 7);
    }
    EXPECT_EQ(SingletonTest::Manager::getInstancePtr(), nullptr);
}

TEST(SingletonDeathTest, MissingInstanceIsFatal) {
    // The call ends the process, so it runs in a child, which also keeps the environment variable
    // out of the other tests. The expected text includes the line number reported for singleton.
    EXPECT_EXIT(
        {
            setenv("QN_MESSAGEBOX_ANSWER", "cancel", 1);
            SingletonTest::MissingManager::getInstance();
        },
        ::testing::ExitedWithCode(255),
        "Name:\n  QN\n\nDescription:\n  Singleton not initialized: class SingletonTest::MissingManager\n\n"
        "File:\n  singleton\n\nLine:\n  40\n");
}

TEST(SingletonDeathTest, InstanceAskedForAfterDeletionIsFatal) {
    EXPECT_EXIT(
        {
            setenv("QN_MESSAGEBOX_ANSWER", "cancel", 1);
            delete new SingletonTest::Manager;
            SingletonTest::Manager::getInstance();
        },
        ::testing::ExitedWithCode(255), "Singleton not initialized: class SingletonTest::Manager\n");
}

}  // namespace
