/*
 * Measures known requests with runsWithinMemory and compares both its verdict and its detail text
 * with the exact byte counts. One test drives each allocation route below and above a limit; the
 * other checks that the watched code's effects reach the caller and that the peak is reset between
 * watches.
 */
#include "allocation_watch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Called through volatile pointers, so the compiler cannot drop a block it sees unused.
void* (*volatile gMalloc)(size_t) = std::malloc;
void* (*volatile gCalloc)(size_t, size_t) = std::calloc;
void* (*volatile gRealloc)(void*, size_t) = std::realloc;
void (*volatile gFree)(void*) = std::free;
const char* volatile gSeen = nullptr;

TEST(AllocationWatchTest, EveryWayToAskForABlockIsSeenAgainstTheLimit) {
    struct Case {
        const char* what;
        void (*ask)(size_t size);
    };
    // Only the largest single request counts: realloc's first 16 bytes never show, and calloc is
    // measured by its product, 131072 x 8 = 1048576 for 1 MiB.
    const Case cases[] = {
        {"malloc", [](size_t size) { gFree(gMalloc(size)); }},
        {"calloc", [](size_t size) { gFree(gCalloc(size / 8, 8)); }},
        {"realloc growing a small block", [](size_t size) { gFree(gRealloc(gMalloc(16), size)); }},
        {"operator new inside the C++ library",
         [](size_t size) {
             std::vector<char> bytes(size);
             gSeen = bytes.data();
         }},
    };
    // 16 MiB lies between the two sizes asked for, 1 MiB and 32 MiB.
    const size_t limit = 16u << 20;
    for (const Case& c : cases) {
        std::string detail;
        EXPECT_TRUE(testfiles::runsWithinMemory(
            limit, [&] { c.ask(1u << 20); }, detail))
            << c.what << ": " << detail;
        EXPECT_EQ(detail, "largest block asked for: 1048576 bytes") << c.what;
        EXPECT_FALSE(testfiles::runsWithinMemory(
            limit, [&] { c.ask(32u << 20); }, detail))
            << c.what;
        EXPECT_EQ(detail, "largest block asked for: 33554432 bytes") << c.what;
    }
}

TEST(AllocationWatchTest, TheCallerSeesWhatTheWatchedCodeDid) {
    std::vector<int> made;
    bool ran = false;
    std::string detail;
    EXPECT_TRUE(testfiles::runsWithinMemory(
        1u << 20,
        [&] {
            made.assign(1000, 7);
            ran = true;
        },
        detail))
        << detail;
    EXPECT_TRUE(ran);
    EXPECT_EQ(made, std::vector<int>(1000, 7));
    // 1000 ints of 4 bytes each; the comparison vector above is built after the watch has ended.
    EXPECT_EQ(detail, "largest block asked for: 4000 bytes");
    // Each watch starts again from nothing.
    EXPECT_FALSE(testfiles::runsWithinMemory(
        1u << 20, [] { gFree(gMalloc(2u << 20)); }, detail));
    EXPECT_TRUE(testfiles::runsWithinMemory(
        1u << 20, [] {}, detail))
        << detail;
    EXPECT_EQ(detail, "largest block asked for: 0 bytes");
}

}  // namespace
