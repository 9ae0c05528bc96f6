#pragma once

// Programs that tests start as child processes: the crash helper, the game itself.

#include <sys/types.h>
#include <sys/wait.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct ChildSpec {
    std::string program;
    std::vector<std::string> args;  // after the program's name
    std::string folder;             // the child's working folder; empty: the parent's
    // QN_MESSAGEBOX_ANSWER in the child ("ok" or "cancel"); nullptr: inherited.
    const char* messageBoxAnswer = nullptr;
    // Set in the child over what it inherits.
    std::vector<std::pair<std::string, std::string>> environment;
    // Runs in the child just before the program replaces it (limits, for example).
    std::function<void()> beforeStart;
};

struct ChildResult {
    pid_t pid = 0;
    int status = -1;
    std::string out;
    std::string err;
    bool exitedWith(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
    bool killedBy(int signal) const { return WIFSIGNALED(status) && WTERMSIG(status) == signal; }
};

// Exit statuses of a child that could not start the program.
constexpr int kChildCaptureFailed = 120;
constexpr int kChildFolderFailed = 121;
constexpr int kChildExecFailed = 122;

// Starts the program, writing where the parent writes. The caller waits for the returned
// process (-1 when fork failed).
pid_t startChild(const ChildSpec& spec);

// Runs the program to its end with its standard output and error captured.
ChildResult runChild(const ChildSpec& spec);

// Starts the program with its standard error on a pipe; *errorPipe is the reading end
// (the caller closes it), -1 when the program did not start.
pid_t startChildWithErrorPipe(const ChildSpec& spec, int* errorPipe);
// Reads fd until text has come, appending what was read to seen; false when the writer
// closed its end first.
bool readUntil(int fd, const std::string& text, std::string* seen);

// The game's program (or a helper that runs it) on SDL's offscreen driver without sound
// hardware, with home, runtime and data folders below home and its log on standard error.
ChildSpec gameProgramSpec(const std::string& program, const std::string& home);

// Puts the program (a hard link, or a copy) beside a copy of the media folder in folder,
// so that a test may change the content the program reads from beside itself.
bool stageProgram(const std::string& program, const std::string& media, const std::string& folder);

}  // namespace testsupport
