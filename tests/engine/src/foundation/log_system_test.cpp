/*
 * Checks text formatting with its length limit, integer conversion, and the path of a logged line
 * to a listener.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "foundation/log_system.h"
#include "log_capture.h"

namespace {

TEST(FormatString, CutsAt1095Characters) {
    // Text over the limit is cut, not refused: the first 1095 of 2000 characters remain.
    std::string longText(2000, 'x');
    std::string result = QN::formatString("%s", longText.c_str());
    EXPECT_EQ(result.size(), 1095u);
    EXPECT_EQ(result, longText.substr(0, 1095));
}

TEST(FormatString, FormatWithoutConversionsIsItself) {
    EXPECT_EQ(QN::formatString("Init FileSystem..."), "Init FileSystem...");
}

TEST(FormatString, FormatsArguments) {
    EXPECT_EQ(QN::formatString("%i %s %.2f msec", 7, "load", 1.5), "7 load 1.50 msec");
}

TEST(ToString, IntegerForms) {
    EXPECT_EQ(QN::toString(-42), "-42");
    EXPECT_EQ(QN::toString(UINT_MAX), "4294967295");
    EXPECT_EQ(QN::toString(static_cast<long>(40)), "40");
}

TEST(LogSystem, ListenerReceivesLinesAndProgramHasNone) {
    QN::LogSystem logSystem;
    logSystem.write("dropped", 0);  // no listener: nothing happens
    LogCapture capture;
    // The "%s" inside the argument must arrive unchanged, which fails if the finished text is used
    // as a format again.
    QN::log("WARNING: %s", "text with %s inside");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], "WARNING: text with %s inside");
}

}  // namespace
