#pragma once

// Fatal paths run in a child process (a death test) whose message boxes answer from
// QN_MESSAGEBOX_ANSWER; the box text goes to standard error, where the test matches it.

#include <gtest/gtest.h>
#include <stdlib.h>

namespace testsupport {

// A fatal error answered with Cancel ends the program with this status.
constexpr int kFatalExitStatus = 255;

// In the child: every message box gets this answer ("ok" or "cancel").
inline void answerMessageBoxes(const char* answer) { setenv("QN_MESSAGEBOX_ANSWER", answer, 1); }

}  // namespace testsupport

// Runs statement in a child whose message boxes answer `answer`; the child must end with
// exit status `status` and its standard error must match the regular expression `pattern`.
#define QN_EXPECT_EXIT_ANSWERING(answer, statement, status, pattern) \
    EXPECT_EXIT(                                                     \
        {                                                            \
            ::testsupport::answerMessageBoxes(answer);               \
            statement;                                               \
        },                                                           \
        ::testing::ExitedWithCode(status), pattern)

// A fatal error: the statement's error box is answered with Cancel, which ends the child
// with status 255; its text must match `pattern`.
#define QN_EXPECT_FATAL(statement, pattern) \
    QN_EXPECT_EXIT_ANSWERING("cancel", statement, ::testsupport::kFatalExitStatus, pattern)
