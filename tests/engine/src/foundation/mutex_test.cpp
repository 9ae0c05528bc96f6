/*
 * Exercises the mutex wrapper and its scoped lock in two kinds, chosen by the number given to
 * init: 0 is plain, 1 can be locked again by its holder. Whether a mutex is held is judged from a
 * second thread, since a recursive mutex would let its own holder in again. Calls return 0 on
 * success and something else on refusal.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "foundation/mutex.h"

namespace {

// Returns what tryLock gave on a fresh thread: 0 when the mutex was free, nonzero when it was
// held. A lock it does get is released on that same thread, so the probe leaves the mutex as it
// found it.
int tryLockFromAnotherThread(QN::Mutex& mutex) {
    int result = -1;
    std::thread other([&] {
        result = mutex.tryLock();
        if (result == 0) mutex.unlock();
    });
    // The join puts the write to result before the read below; without it the two threads would
    // race.
    other.join();
    return result;
}

class MutexKinds : public ::testing::TestWithParam<int> {};

TEST_P(MutexKinds, TryLockFromAnotherThread) {
    QN::Mutex mutex;
    ASSERT_EQ(mutex.init(GetParam()), 0);
    EXPECT_EQ(tryLockFromAnotherThread(mutex), 0);

    ASSERT_EQ(mutex.lock(), 0);
    EXPECT_NE(tryLockFromAnotherThread(mutex), 0);
    ASSERT_EQ(mutex.unlock(), 0);

    EXPECT_EQ(tryLockFromAnotherThread(mutex), 0);
}

TEST_P(MutexKinds, ScopedLockExcludesOtherThreads) {
    QN::Mutex mutex;
    ASSERT_EQ(mutex.init(GetParam()), 0);
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                QN::ScopedLock lock(&mutex);
                // A plain int on purpose: the scoped lock is what keeps increments from being
                // lost, so 4 threads of 2000 rounds must end at exactly 8000.
                ++counter;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(counter, 8000);

    {
        QN::ScopedLock lock(&mutex);
        EXPECT_NE(tryLockFromAnotherThread(mutex), 0);
    }
    EXPECT_EQ(tryLockFromAnotherThread(mutex), 0);
}

// Runs both tests above once for the plain kind and once for the recursive kind.
INSTANTIATE_TEST_SUITE_P(Mutex, MutexKinds, ::testing::Values(0, 1));

TEST(Mutex, RecursiveKindRelocksOnTheSameThread) {
    QN::Mutex mutex;
    ASSERT_EQ(mutex.init(1), 0);
    ASSERT_EQ(mutex.lock(), 0);
    EXPECT_EQ(mutex.tryLock(), 0);
    {
        QN::ScopedLock nested(&mutex);
    }
    // Two holds are left after the nested scope gave back the third. This unlock drops the count
    // to one, so another thread is still refused until the second unlock.
    EXPECT_EQ(mutex.unlock(), 0);
    EXPECT_NE(tryLockFromAnotherThread(mutex), 0);
    EXPECT_EQ(mutex.unlock(), 0);
    EXPECT_EQ(tryLockFromAnotherThread(mutex), 0);
}

TEST(Mutex, PlainKindRefusesTryLockOnTheSameThread) {
    QN::Mutex mutex;
    ASSERT_EQ(mutex.init(0), 0);
    ASSERT_EQ(mutex.lock(), 0);
    EXPECT_NE(mutex.tryLock(), 0);
    EXPECT_EQ(mutex.unlock(), 0);
}

TEST(Mutex, NeverInitialisedIsHarmless) {
    QN::Mutex mutex;
    EXPECT_FALSE(mutex.isInitialized());
    EXPECT_NE(mutex.lock(), 0);
    EXPECT_NE(mutex.tryLock(), 0);
    EXPECT_NE(mutex.unlock(), 0);
    // Its destruction destroys nothing.
}

TEST(Mutex, InitialisingAgainGivesAWorkingMutexOfTheNewKind) {
    QN::Mutex mutex;
    ASSERT_EQ(mutex.init(0), 0);
    // The mutex must be unlocked here, as the second init replaces the plain one with a recursive
    // one.
    ASSERT_EQ(mutex.init(1), 0);
    EXPECT_TRUE(mutex.isInitialized());
    ASSERT_EQ(mutex.lock(), 0);
    EXPECT_EQ(mutex.tryLock(), 0) << "recursive now";
    EXPECT_NE(tryLockFromAnotherThread(mutex), 0);
    EXPECT_EQ(mutex.unlock(), 0);
    EXPECT_NE(tryLockFromAnotherThread(mutex), 0) << "still held once";
    EXPECT_EQ(mutex.unlock(), 0);
    EXPECT_EQ(tryLockFromAnotherThread(mutex), 0);
}

// A scoped lock of null neither takes nor lets go of a mutex held beside it.
TEST(Mutex, ScopedLockWithNullMutexTouchesNoMutex) {
    QN::Mutex mutex;
    ASSERT_EQ(mutex.init(0), 0);
    {
        QN::ScopedLock none(nullptr);
        EXPECT_EQ(tryLockFromAnotherThread(mutex), 0);
        QN::ScopedLock held(&mutex);
        EXPECT_NE(tryLockFromAnotherThread(mutex), 0);
        { QN::ScopedLock inner(nullptr); }
        EXPECT_NE(tryLockFromAnotherThread(mutex), 0) << "still held after the null lock's scope";
    }
    EXPECT_EQ(tryLockFromAnotherThread(mutex), 0);
}

}  // namespace
