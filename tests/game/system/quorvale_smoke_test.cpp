#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

// Starts the real program with a private runtime folder and home, on SDL's offscreen driver.
pid_t startProgram(const std::string& home) {
    pid_t child = fork();
    if (child == 0) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        std::string program = std::string(QN_TEST_BINARY_DIR) + "/quorvale";
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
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
    char folder[] = "/tmp/quorvale-smoke-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string home = folder;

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

    std::string command = "rm -rf '" + home + "'";
    EXPECT_EQ(system(command.c_str()), 0);
}

}  // namespace
