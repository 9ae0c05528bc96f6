// Outside programs the tests check our readers against (ImageMagick, zip, luac5.1) and the
// debugger that opens crash dumps. scripts/run_tests.sh installs them and sets
// QN_REQUIRE_TOOLS=1 and QN_REQUIRE_LLDB=1, so there a missing one fails its tests; run by
// hand without them, those tests skip and say why.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// The program's path in a folder of PATH; empty when there is none.
std::string findOnPath(const std::string& name);

// True when the environment variable is "1": what it names must then be there.
bool requiredByEnvironment(const char* variable);

// The chunk that luac5.1 (at LUAC) compiles from SOURCE, written into FOLDER as the file
// NAME, which the chunk keeps for its messages; empty when luac fails.
std::string compileWithLuac(const std::string& luac, const std::string& source, const std::string& folder,
                            const std::string& name = "chunk");

// Sets an environment variable (null: unsets it) for the length of a scope.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(const char* name, const char* value);
    ~ScopedEnvironmentVariable();
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    std::string mName;
    std::string mSaved;
    bool mWasSet;
};

}  // namespace testsupport

// Ends the current test (or fixture set-up) for want of WHAT, with the reason: a failure
// when the environment variable VARIABLE (a string literal) is "1", a skip otherwise.
#define QN_SKIP_OR_FAIL_WITHOUT(variable, what, why)                                                      \
    do {                                                                                                  \
        if (testsupport::requiredByEnvironment(variable))                                                 \
            GTEST_FAIL() << "No " << (what) << ", and " variable "=1 is set: " << (why);                  \
        GTEST_SKIP() << "No " << (what) << ", so skipped (" variable "=1 makes it a failure): " << (why); \
    } while (0)

// Why a tool from the Debian package PACKAGE is wanted.
#define QN_FROM_PACKAGE(package) "the package " package " has it (scripts/setup.sh installs it)"

// Declares PATH as the path of the program NAME, which the Debian package PACKAGE installs,
// or ends the test as QN_SKIP_OR_FAIL_WITHOUT does under VARIABLE.
#define QN_FIND_PROGRAM(path, name, package, variable)      \
    const std::string path = testsupport::findOnPath(name); \
    if (path.empty()) QN_SKIP_OR_FAIL_WITHOUT(variable, "program " name " on PATH", QN_FROM_PACKAGE(package))

// The same for the outside tools, which QN_REQUIRE_TOOLS requires.
#define QN_FIND_TOOL(path, name, package) QN_FIND_PROGRAM(path, name, package, "QN_REQUIRE_TOOLS")
