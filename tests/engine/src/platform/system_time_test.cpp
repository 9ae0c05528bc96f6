/*
 * Checks the counter's unit and that it advances across a sleep.
 */
#include <gtest/gtest.h>

#include "platform/system_time.h"

namespace {

TEST(SystemTime, CounterIsMonotonicAndCountsNanoseconds) {
    EXPECT_EQ(QN::platform::counterFrequency(), 1000000000);
    int64_t before = QN::platform::readCounter();
    QN::platform::sleepMilliseconds(2);
    int64_t after = QN::platform::readCounter();
    // 2 ms is 2000000 ns; sleeping longer is fine.
    EXPECT_GE(after - before, 2000000);
}

}  // namespace
