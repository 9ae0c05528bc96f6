/*
 * Checks that a named lock has one owner at a time, that a refused second holder leaves the first
 * a raise request, and that the name is free again after its holder is destroyed or its process
 * exits.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/single_instance.h"

namespace {

// The process id keeps test runs going on at the same time apart; the tests add suffixes to keep
// their own names apart.
std::string uniqueName() { return "QuorvaleTestLock-" + std::to_string(getpid()); }

TEST(SingleInstanceLock, SecondHolderAsksFirstToRaise) {
    std::string name = uniqueName();
    QN::platform::SingleInstanceLock first(name.c_str());
    ASSERT_TRUE(first.isOwner());
    EXPECT_FALSE(first.takeRaiseRequest());
    {
        QN::platform::SingleInstanceLock second(name.c_str());
        EXPECT_FALSE(second.isOwner());
    }
    EXPECT_TRUE(first.takeRaiseRequest());
    // Taking the request clears it, so one refused holder raises the first once.
    EXPECT_FALSE(first.takeRaiseRequest());
}

TEST(SingleInstanceLock, ReleasedWhenTheHolderGoes) {
    std::string name = uniqueName() + "-b";
    { QN::platform::SingleInstanceLock first(name.c_str()); ASSERT_TRUE(first.isOwner()); }
    QN::platform::SingleInstanceLock again(name.c_str());
    EXPECT_TRUE(again.isOwner());
}

TEST(SingleInstanceLock, ReleasedWhenTheHolderCrashes) {
    std::string name = uniqueName() + "-c";
    pid_t child = fork();
    if (child == 0) {
        QN::platform::SingleInstanceLock held(name.c_str());
        _exit(held.isOwner() ? 0 : 1);  // no destructor runs: the kernel frees the name
    }
    int status = 0;
    // Waiting ensures the child has ended before the name is tried again; otherwise it might still
    // be held.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    QN::platform::SingleInstanceLock after(name.c_str());
    EXPECT_TRUE(after.isOwner());
}

}  // namespace
