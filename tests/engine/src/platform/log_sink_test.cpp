/*
 * Checks that a line logged through the platform layer lands in the engine's log as the engine's
 * own call would write it, cut at the same length.
 */
#include "platform/log_sink.h"

#include <gtest/gtest.h>

#include <string>

#include "log_capture.h"
#include "foundation/log_system.h"

namespace {

TEST(LogSinkTest, LayerLinesReachTheEngineLogAsItsOwnLinesDo) {
    QN::LogSystem logSystem;
    LogCapture capture;
    // A line past the format buffer is cut where the engine's own are.
    const std::string longText(QN::kFormatBufferSize + 50, 'x');
    QN::platform::log("ERROR: Failed to link a shader program: %s", "no main");
    QN::platform::log("%s", longText.c_str());
    QN::log("%s", longText.c_str());
    const std::vector<std::string> lines = capture.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "ERROR: Failed to link a shader program: no main");
    EXPECT_EQ(lines[1], lines[2]);
    // The text is 50 characters longer than the buffer, so both calls must cut it.
    EXPECT_EQ(lines[1].size(), static_cast<size_t>(QN::kFormatBufferSize - 1));
}

}  // namespace
