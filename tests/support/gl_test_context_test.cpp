/*
 * Runs the skip-or-fail macro under different QN_REQUIRE_GL values and intercepts its result, so
 * an expected failure does not fail this test. The variable is put back afterwards.
 */
#include "gl_test_context.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

namespace {

// The macro returns from the function it stands in, so this wrapper lets the loop go on to check
// the result.
void endForWantOfGL() { QN_SKIP_OR_FAIL_WITHOUT_GL("the driver is broken"); }

TEST(GLTestContextTest, WithoutGLATestSkipsByHandAndFailsWhereGLIsRequired) {
    struct Case {
        const char* requireGL;  // nullptr: unset
        ::testing::TestPartResult::Type result;
    };
    const Case cases[] = {
        {nullptr, ::testing::TestPartResult::kSkip},
        {"0", ::testing::TestPartResult::kSkip},
        {"1", ::testing::TestPartResult::kFatalFailure},
    };
    const char* before = getenv("QN_REQUIRE_GL");
    // Copied because later setenv calls may invalidate the pointer from getenv.
    const std::string saved = before != nullptr ? before : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requireGL != nullptr ? c.requireGL : "unset");
        if (c.requireGL != nullptr) {
            setenv("QN_REQUIRE_GL", c.requireGL, 1);
        } else {
            unsetenv("QN_REQUIRE_GL");
        }
        ::testing::TestPartResultArray results;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            // The reporter lives only in this block, so the checks below report to the real test
            // again.
            endForWantOfGL();
        }
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results.GetTestPartResult(0).type(), c.result);
        EXPECT_NE(std::string(results.GetTestPartResult(0).message()).find("the driver is broken"), std::string::npos);
    }
    // An unset variable is told apart from an empty one, so each is restored as it was.
    if (before != nullptr) {
        setenv("QN_REQUIRE_GL", saved.c_str(), 1);
    } else {
        unsetenv("QN_REQUIRE_GL");
    }
}

}  // namespace
