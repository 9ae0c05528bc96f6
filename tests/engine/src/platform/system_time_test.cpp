#include <gtest/gtest.h>

#include "platform/system_time.h"

namespace {

TEST(SystemTime, CounterIsMonotonicAndCountsNanoseconds) {
    EXPECT_EQ(QN::platform::counterFrequency(), 1000000000);
    int64_t before = QN::platform::readCounter();
    QN::platform::sleepMilliseconds(2);
    int64_t after = QN::platform::readCounter();
    EXPECT_GE(after - before, 2000000);
}

TEST(SystemTime, InvalidMaskRestoresNothing) {
    std::vector<int> before = QN::platform::currentThreadProcessors();
    QN::platform::restoreCurrentThreadAffinity(QN::platform::AffinityMask{});
    EXPECT_EQ(QN::platform::currentThreadProcessors(), before);
}

TEST(SystemTime, PinAndRestore) {
    std::vector<int> before = QN::platform::currentThreadProcessors();
    ASSERT_FALSE(before.empty());
    QN::platform::AffinityMask previous = QN::platform::pinCurrentThreadToFirstProcessor();
    ASSERT_TRUE(previous.valid);
    EXPECT_EQ(QN::platform::currentThreadProcessors().size(), 1u);
    QN::platform::restoreCurrentThreadAffinity(previous);
    EXPECT_EQ(QN::platform::currentThreadProcessors(), before);
}

}  // namespace
