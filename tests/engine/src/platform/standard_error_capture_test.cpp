/*
 * Checks that captures take stdio and raw descriptor output in order, nest, restore the previous
 * target and hold large output.
 */
#include "platform/standard_error_capture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

using QN::platform::StandardErrorCapture;

// The whole text must go in one write, as a short count fails the test.
void writeRaw(const std::string& text) {
    ASSERT_EQ(::write(2, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

TEST(StandardErrorCapture, TakesTheStreamAndTheDescriptorAndNestsAndGivesThemBack) {
    StandardErrorCapture outer;
    std::fprintf(stderr, "outer %d\n", 1);
    std::string inner;
    {
        StandardErrorCapture capture;
        // Buffered and raw writes alike: libraries print either way.
        std::fputs("from stdio ", stderr);
        writeRaw("from the descriptor\n");
        inner = capture.finish();
        EXPECT_EQ(capture.finish(), "") << "only once";
        // The inner object still lives, but finish() has already handed the stream back to the
        // outer capture.
        writeRaw("outer again\n");
    }
    EXPECT_EQ(inner, "from stdio from the descriptor\n");
    // A capture that ends with its scope puts standard error back as well.
    {
        StandardErrorCapture unfinished;
        writeRaw("dropped\n");
    }
    writeRaw("last\n");
    EXPECT_EQ(outer.finish(), "outer 1\nouter again\nlast\n");
}

TEST(StandardErrorCapture, TakesMoreThanAPipeHolds) {
    StandardErrorCapture capture;
    // 131072 bytes, twice the usual 65536 of a Linux pipe, where an undrained write would block.
    const std::string block(1 << 17, 'e');
    writeRaw(block);
    EXPECT_EQ(capture.finish(), block);
}

}  // namespace
