#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "child_process.h"
#include "temp_directory.h"

namespace {

// Starts the real program with a private runtime folder and home, on SDL's offscreen driver.
pid_t startProgram(const std::string& home) {
    testsupport::ChildSpec spec;
    spec.program = std::string(QN_TEST_BINARY_DIR) + "/quorvale";
    spec.environment = {{"SDL_VIDEODRIVER", "offscreen"},
                        {"SDL_AUDIODRIVER", "dummy"},
                        {"XDG_RUNTIME_DIR", home},
                        {"HOME", home},
                        {"XDG_DATA_HOME", home + "/data"}};
    // A sanitizer build reports the GL and SDL state kept for the process unless it
    // knows the suppressions.
    spec.beforeStart = [] {
        setenv("LSAN_OPTIONS", "suppressions=" QN_TEST_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0", 0);
    };
    return testsupport::startChild(spec);
}

// The exit status, or -1 when the child did not end within the time.
int waitFor(pid_t child, int seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

TEST(QuorvaleSmoke, RunsAsOneInstanceAndEndsOnTermination) {
    testfiles::TempDirectory folder;
    ASSERT_TRUE(folder.made());
    const std::string& home = folder.path();

    pid_t first = startProgram(home);
    ASSERT_GT(first, 0);
    // Frames run for a second; the program is still there.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_EQ(waitFor(first, 0), -1) << "the program ended early";

    pid_t second = startProgram(home);
    ASSERT_GT(second, 0);
    int secondStatus = waitFor(second, 60);
    if (secondStatus == -1) kill(second, SIGKILL);
    EXPECT_EQ(secondStatus, 1);

    ASSERT_EQ(kill(first, SIGTERM), 0);
    int firstStatus = waitFor(first, 60);
    if (firstStatus == -1) kill(first, SIGKILL);
    EXPECT_EQ(firstStatus, 0);
}

}  // namespace
