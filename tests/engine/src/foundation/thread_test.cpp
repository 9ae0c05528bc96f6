/*
 * Tests the thread wrapper and the sleep function. A thread object can be started once, and join
 * or the destructor waits for the entry to finish. The entries add to an atomic counter passed as
 * their argument, so the count tells how often an entry ran and whether it was waited for.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "foundation/thread.h"
#include "foundation/timer_manager.h"

namespace {

void addOne(void* argument) { static_cast<std::atomic<int>*>(argument)->fetch_add(1); }

void slowAddOne(void* argument) {
    // The delay makes a missing wait visible: a join that returned at once would find the counter
    // still at 0.
    QN::sleep(30);
    addOne(argument);
}

TEST(Thread, RunsTheEntryWithItsArgument) {
    std::atomic<int> calls{0};
    QN::Thread thread;
    EXPECT_FALSE(thread.isCreated());
    EXPECT_EQ(thread.start(&addOne, &calls, 0), 0);
    EXPECT_TRUE(thread.isCreated());
    thread.join();
    EXPECT_EQ(calls.load(), 1);
}

TEST(Thread, StartWithNullEntryFailsAndStartsNothing) {
    QN::Thread thread;
    // A refused start returns 1 and leaves the object as if it had not been started.
    EXPECT_EQ(thread.start(nullptr, nullptr, 0), 1);
    EXPECT_FALSE(thread.isCreated());
    thread.join();  // nothing to wait for
}

TEST(Thread, SecondStartFailsAndStartsNothing) {
    std::atomic<int> calls{0};
    QN::Thread thread;
    ASSERT_EQ(thread.start(&addOne, &calls), 0);
    EXPECT_EQ(thread.start(&addOne, &calls), 1);
    thread.join();
    // Still refused once the first thread has ended.
    EXPECT_EQ(thread.start(&addOne, &calls), 1);
    thread.join();
    EXPECT_EQ(calls.load(), 1);
    // The object still counts as created after its thread has ended and been joined, which fits
    // the refusal of a later start.
    EXPECT_TRUE(thread.isCreated());
}

TEST(Thread, JoiningTwiceIsHarmless) {
    std::atomic<int> calls{0};
    QN::Thread thread;
    ASSERT_EQ(thread.start(&slowAddOne, &calls), 0);
    thread.join();
    EXPECT_EQ(calls.load(), 1);
    thread.join();
    EXPECT_EQ(calls.load(), 1);
}

TEST(Thread, DestructionWaitsForAThreadNotJoined) {
    std::atomic<int> calls{0};
    {
        QN::Thread thread;
        ASSERT_EQ(thread.start(&slowAddOne, &calls), 0);
    }
    // The counter is declared outside the scope so that it outlives the thread. Reading 1 here
    // means the destructor waited for the slow entry.
    EXPECT_EQ(calls.load(), 1);
}

TEST(ThreadSleep, SleepsAtLeastTheGivenTime) {
    QN::QTimer timer;
    QN::sleep(20);
    // Sleep takes milliseconds and the timer reports seconds; 1 ms of slack allows for rounding
    // between the two clocks.
    EXPECT_GE(timer.getElapsed(), 0.019f);
}

}  // namespace
