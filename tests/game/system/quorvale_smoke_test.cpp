#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "temp_directory.h"

namespace {

// Starts the real program with a private runtime folder and home, on SDL's offscreen driver.
// With a log file, the program's log lines go there.
pid_t startProgram(const std::string& home, const std::string& logFile = std::string()) {
    testsupport::ChildSpec spec;
    spec.program = std::string(QN_TEST_BINARY_DIR) + "/quorvale";
    spec.environment = {{"SDL_VIDEODRIVER", "offscreen"},
                        {"SDL_AUDIODRIVER", "dummy"},
                        {"XDG_RUNTIME_DIR", home},
                        {"HOME", home},
                        {"XDG_DATA_HOME", home + "/data"}};
    // A sanitizer build reports the GL and SDL state kept for the process unless it
    // knows the suppressions.
    if (!logFile.empty()) spec.environment.push_back({"QN_LOG_STDERR", "1"});
    spec.beforeStart = [logFile] {
        setenv("LSAN_OPTIONS", "suppressions=" QN_TEST_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0", 0);
        if (logFile.empty()) return;
        int fd = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            dup2(fd, 2);
            close(fd);
        }
    };
    return testsupport::startChild(spec);
}

// The exit status, or -1 when the child did not end within the time (0: it is looked at
// once).
int waitFor(pid_t child, int seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        int status = 0;
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
        if (std::chrono::steady_clock::now() >= end) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Whether the child has ended; it stays unreaped, so its id stays its own.
bool hasEnded(pid_t child) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child;
}

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

size_t countStarting(const std::vector<std::string>& lines, const std::string& start) {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.compare(0, start.size(), start) == 0;
    }));
}

// Whether the program's log comes to hold `count` lines starting with `start` while it
// runs, within a minute; `lines` is the log as last read.
bool waitForLog(pid_t program, const std::string& path, const std::string& start, size_t count,
                std::vector<std::string>& lines) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        lines = readLines(path);
        if (countStarting(lines, start) >= count) return true;
        if (std::chrono::steady_clock::now() >= end || hasEnded(program)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TEST(QuorvaleSmoke, RunsAsOneInstanceAndEndsOnTermination) {
    testfiles::TempDirectory folder;
    ASSERT_TRUE(folder.made());
    const std::string& home = folder.path();

    pid_t first = startProgram(home, home + "/first.txt");
    ASSERT_GT(first, 0);
    // The lock is taken before the first log line; once the logos have loaded, frames run.
    std::vector<std::string> lines;
    const bool running = waitForLog(first, home + "/first.txt", "IAppState::loadingThreadFunc", 1, lines);
    if (!running) {
        kill(first, SIGKILL);
        waitFor(first, 60);
    }
    ASSERT_TRUE(running) << "the first program ended or never loaded its logos";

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

TEST(QuorvaleSmoke, EntersTheLogosThenTheMainMenuAndShutsDownOnTermination) {
    testfiles::TempDirectory folder;
    ASSERT_TRUE(folder.made());
    const std::string log = folder.path() + "/log.txt";
    pid_t program = startProgram(folder.path(), log);
    ASSERT_GT(program, 0);
    // Both states are entered during the first frames; wait until the log shows them.
    std::vector<std::string> lines;
    const bool running = waitForLog(program, log, "IAppState::loadingThreadFunc", 2, lines);
    if (!running) {
        kill(program, SIGKILL);
        waitFor(program, 60);
    }
    ASSERT_TRUE(running) << "the program ended early or never reached the main menu";
    ASSERT_EQ(kill(program, SIGTERM), 0);
    int status = waitFor(program, 60);
    if (status == -1) kill(program, SIGKILL);
    EXPECT_EQ(status, 0);

    lines = readLines(log);
    // Each entry of a state that was not loaded: the entry line, then its loading line
    // with the state's address.
    EXPECT_EQ(countStarting(lines, "void IAppState::activate()"), 2u);
    std::vector<std::string> entries;
    for (const std::string& line : lines) {
        if (line == "void IAppState::activate()" || line.rfind("IAppState::loadingThreadFunc", 0) == 0) {
            entries.push_back(line);
        }
    }
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0], "void IAppState::activate()");
    EXPECT_EQ(entries[2], "void IAppState::activate()");
    for (size_t i : {1u, 3u}) {
        EXPECT_EQ(entries[i].rfind("IAppState::loadingThreadFunc, IAppState: 0x", 0), 0u) << entries[i];
        EXPECT_EQ(entries[i].substr(entries[i].size() - 14), ", loading done") << entries[i];
    }
    // Two different states: the logos, then the main menu.
    EXPECT_NE(entries[1], entries[3]);
}

// The log lines written while the application is being built reach standard error too: a
// damaged entry of data.zip read by the translations at start-up, and the managers' own lines.
TEST(QuorvaleSmoke, TheLogOfTheApplicationsStartReachesStandardError) {
    testfiles::TempDirectory folder;
    ASSERT_TRUE(folder.made());
    ASSERT_TRUE(testsupport::stageProgram(QN_TEST_BINARY_DIR "/quorvale", QN_TEST_MEDIA_DIR, folder.path()));
    const std::string zipPath = folder.path() + "/media/data.zip";
    std::string zip;
    {
        std::ifstream in(zipPath, std::ios::binary);
        zip.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The entry's local header lies 30 bytes before its name; its data follow the name and
    // the extra field. A byte in the middle of the data is flipped.
    const std::string name = "localization/en/strings.xml";
    const size_t at = zip.find(name);
    ASSERT_NE(at, std::string::npos);
    ASSERT_GE(at, 30u);
    auto word = [&](size_t offset, int bytes) {
        uint32_t value = 0;
        for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(zip[offset + i]);
        return value;
    };
    const size_t header = at - 30;
    ASSERT_EQ(word(header, 4), 0x04034b50u);
    const size_t data = at + name.size() + word(header + 28, 2);
    const uint32_t packed = word(header + 18, 4);
    ASSERT_GT(packed, 0u);
    zip[data + packed / 2] = static_cast<char>(zip[data + packed / 2] ^ 0x5A);
    folder.write("media/data.zip", zip);

    int errors = -1;
    const pid_t program = testsupport::startChildWithErrorPipe(
        testsupport::gameProgramSpec(folder.path() + "/quorvale", folder.path()), &errors);
    ASSERT_GT(program, 0);
    // Up to the first state's loading, which comes after the whole start-up, or to the end:
    // the damaged translations do not parse, which is fatal.
    std::string seen;
    testsupport::readUntil(errors, "IAppState::loadingThreadFunc", &seen);
    kill(program, SIGTERM);
    testsupport::readUntil(errors, std::string(1, '\0'), &seen);
    close(errors);
    int status = 0;
    ASSERT_EQ(waitpid(program, &status, 0), program);
    EXPECT_NE(seen.find("Init EngineAllocators ...\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("ERROR: Corrupt zip entry '" + name + "' in "), std::string::npos) << seen;
}

}  // namespace
