// The real program where the per-user folder cannot be made and no audio device opens: it
// says both on standard error in lines of its own, plays on and ends with status 0.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "child_process.h"
#include "temp_directory.h"

namespace {

bool starts(const std::string& line, const char* start) { return line.rfind(start, 0) == 0; }

TEST(QuorvaleTrouble, AnUncreatableFolderAndNoAudioDeviceAreSaidAndTheGameEndsWell) {
    testfiles::TempDirectory folder;
    ASSERT_TRUE(folder.made());
    // The per-user folder would be made below a plain file.
    const std::string dataHome = folder.write("data", "a file, not a folder");
    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);

    testsupport::ChildSpec spec;
    spec.program = std::string(QN_TEST_BINARY_DIR) + "/quorvale";
    spec.environment = {{"SDL_VIDEODRIVER", "offscreen"},
                        {"SDL_AUDIODRIVER", "dummy"},
                        // A backend with no device; the library's own lines are asked for.
                        {"ALSOFT_DRIVERS", "wave"},
                        {"ALSOFT_LOGLEVEL", "2"},
                        {"XDG_RUNTIME_DIR", folder.path()},
                        {"HOME", folder.path()},
                        {"XDG_DATA_HOME", dataHome},
                        {"QN_LOG_STDERR", "1"}};
    const int writeEnd = pipeEnds[1];
    spec.beforeStart = [writeEnd] {
        setenv("LSAN_OPTIONS", "suppressions=" QN_TEST_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0", 0);
        dup2(writeEnd, 2);
    };
    const pid_t program = testsupport::startChild(spec);
    close(pipeEnds[1]);
    ASSERT_GT(program, 0);

    // Lines as they come, until the main menu has been loaded; then the end is asked for.
    FILE* err = fdopen(pipeEnds[0], "r");
    ASSERT_NE(err, nullptr);
    std::vector<std::string> lines;
    char* text = nullptr;
    size_t capacity = 0;
    bool terminated = false;
    int statesLoaded = 0;
    for (ssize_t got; (got = getline(&text, &capacity, err)) >= 0;) {
        lines.emplace_back(text, static_cast<size_t>(got) - (got > 0 && text[got - 1] == '\n' ? 1 : 0));
        statesLoaded += starts(lines.back(), "IAppState::loadingThreadFunc") ? 1 : 0;
        if (!terminated && statesLoaded == 2) {
            ASSERT_EQ(kill(program, SIGTERM), 0);
            terminated = true;
        }
    }
    free(text);
    fclose(err);
    int status = 0;
    ASSERT_EQ(waitpid(program, &status, 0), program);
    EXPECT_TRUE(terminated);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    const std::string folderLine = "Cannot open the per-user folder " + dataHome + "/Kelbin/Quorvale/: Not a directory";
    EXPECT_GE(std::count(lines.begin(), lines.end(), folderLine), 1);
    EXPECT_GE(std::count(lines.begin(), lines.end(), "No audio device was found; the game runs without sound."), 1);
    // The audio library's lines reach the log only.
    EXPECT_TRUE(
        std::none_of(lines.begin(), lines.end(), [](const std::string& line) { return starts(line, "AL lib:"); }));
}

}  // namespace
