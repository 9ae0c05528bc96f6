/*
 * Checks that a missing driver or program ends a test with the right kind of result, and that a
 * program that is there ends nothing. Small functions run the macros while a fake reporter catches
 * their results, so an expected failure does not count against the real test. A scoped variable
 * sets the requirement before the macro reads it and puts the old value back afterwards.
 */
#include "required_tools.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "gl_test_context.h"

namespace {

// The macros end a test by returning from the enclosing function, so they sit in functions of
// their own; used directly in the test body, they would end the loop over the cases.
void endForWantOfGL() { QN_SKIP_OR_FAIL_WITHOUT_GL("the driver is broken"); }
void endForWantOfATool() { QN_FIND_TOOL(path, "qn-no-such-tool", "qn-tools"); }
void endForWantOfLldb() { QN_FIND_PROGRAM(path, "qn-no-such-debugger", "qn-debugger", "QN_REQUIRE_LLDB"); }
void findAToolThatIsThere() {
    QN_FIND_TOOL(path, "sh", "dash");
    EXPECT_EQ(path.substr(path.size() - 3), "/sh");
}

// What is missing fails the test where its variable is 1 (as the test script sets them)
// and skips it otherwise, naming what is missing and where it comes from.
TEST(RequiredTools, WhatIsMissingSkipsByHandAndFailsWhereItIsRequired) {
    using Result = ::testing::TestPartResult;
    // One run: the function to call, its variable's value, and the result type and a part of the
    // message expected from it.
    struct Case {
        void (*end)();
        const char* variable;
        const char* value;  // nullptr: unset
        Result::Type result;
        const char* said;
    };
    const Case cases[] = {
        {endForWantOfGL, "QN_REQUIRE_GL", nullptr, Result::kSkip, "the driver is broken"},
        {endForWantOfGL, "QN_REQUIRE_GL", "0", Result::kSkip, "the driver is broken"},
        {endForWantOfGL, "QN_REQUIRE_GL", "1", Result::kFatalFailure, "the driver is broken"},
        {endForWantOfATool, "QN_REQUIRE_TOOLS", nullptr, Result::kSkip, "qn-no-such-tool"},
        {endForWantOfATool, "QN_REQUIRE_TOOLS", "0", Result::kSkip, "the package qn-tools"},
        {endForWantOfATool, "QN_REQUIRE_TOOLS", "1", Result::kFatalFailure, "qn-no-such-tool"},
        {endForWantOfLldb, "QN_REQUIRE_LLDB", nullptr, Result::kSkip, "qn-no-such-debugger"},
        {endForWantOfLldb, "QN_REQUIRE_LLDB", "1", Result::kFatalFailure, "the package qn-debugger"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + (c.value != nullptr ? c.value : "(unset)"));
        // Built anew for each case, so the value from outside is back before the next case sets
        // its own.
        testsupport::ScopedEnvironmentVariable variable(c.variable, c.value);
        ::testing::TestPartResultArray results;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            c.end();
        }
        // Asserted, because reading result 0 below needs it to exist.
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results.GetTestPartResult(0).type(), c.result);
        const std::string message = results.GetTestPartResult(0).message();
        EXPECT_NE(message.find(c.said), std::string::npos) << message;
        // Skips and failures alike must name the variable, so that a reader knows what to set.
        EXPECT_NE(message.find(c.variable), std::string::npos) << message;
    }
}

TEST(RequiredTools, AToolThatIsThereEndsNothing) {
    // With the tools required, a failed search would be a fatal failure and not just a skip.
    testsupport::ScopedEnvironmentVariable required("QN_REQUIRE_TOOLS", "1");
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        findAToolThatIsThere();
    }
    // A failed "/sh" check inside the function would also land in results, so zero covers both the
    // search and the path it found.
    EXPECT_EQ(results.size(), 0);
    EXPECT_EQ(testsupport::findOnPath("qn-no-such-tool"), "");
}

}  // namespace
