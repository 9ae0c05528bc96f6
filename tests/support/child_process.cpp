/*
 * Starts programs by fork and exec and gathers what they print. Each start goes through forkChild,
 * which prepares output, folder and environment in the child alone, so the parent's own stay
 * unchanged. runChild captures into files and waits for the end, while startChildWithErrorPipe
 * returns at once and leaves the caller to follow the pipe with readUntil and to wait for the
 * process.
 */
#include "child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "temp_directory.h"

namespace testsupport {

namespace {

// A file that cannot be opened reads as an empty string.
std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Forks; the child sends its output to outPath and errPath when they are given, its
// standard error to errorPipe's writing end when that is open.
pid_t forkChild(const ChildSpec& spec, const std::string& outPath, const std::string& errPath,
                const int* errorPipe = nullptr) {
    std::vector<std::string> all = {spec.program};
    all.insert(all.end(), spec.args.begin(), spec.args.end());
    std::vector<char*> argv;
    // argv points into the strings of all, so all must not change from here on.
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_t pid = fork();
    // The parent leaves here, also with -1 when fork failed; everything below runs in the child.
    if (pid != 0) return pid;
    if (!outPath.empty()) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // _exit rather than exit, so the child neither runs the parent's exit handlers nor flushes
        // its copied stdio buffers.
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(kChildCaptureFailed);
    }
    if (errorPipe != nullptr) {
        close(errorPipe[0]);
        if (dup2(errorPipe[1], 2) < 0) _exit(kChildCaptureFailed);
        close(errorPipe[1]);
    }
    // The folder changes before execv, so a relative program path is looked up from the new
    // folder.
    if (!spec.folder.empty() && chdir(spec.folder.c_str()) != 0) _exit(kChildFolderFailed);
    if (spec.messageBoxAnswer != nullptr) setenv("QN_MESSAGEBOX_ANSWER", spec.messageBoxAnswer, 1);
    // Set after the message box answer, so an entry of the same name here wins.
    for (const auto& [name, value] : spec.environment) setenv(name.c_str(), value.c_str(), 1);
    if (spec.beforeStart) spec.beforeStart();
    execv(spec.program.c_str(), argv.data());
    _exit(kChildExecFailed);
}

}  // namespace

pid_t startChild(const ChildSpec& spec) { return forkChild(spec, std::string(), std::string()); }

pid_t startChildWithErrorPipe(const ChildSpec& spec, int* errorPipe) {
    int ends[2];
    *errorPipe = -1;
    // Close-on-exec applies to these two descriptors, not to the copy dup2 makes on 2, which the
    // program keeps.
    if (pipe2(ends, O_CLOEXEC) != 0) return -1;
    const pid_t pid = forkChild(spec, std::string(), std::string(), ends);
    // While the parent held a writing end, reads would never meet the end of the pipe.
    close(ends[1]);
    if (pid < 0) {
        close(ends[0]);
        return pid;
    }
    *errorPipe = ends[0];
    return pid;
}

bool readUntil(int fd, const std::string& text, std::string* seen) {
    char block[4096];
    // Searching all of seen finds a text split between two reads, and returns without reading if
    // it is already there.
    while (seen->find(text) == std::string::npos) {
        const ssize_t got = read(fd, block, sizeof(block));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        seen->append(block, static_cast<size_t>(got));
    }
    return true;
}

ChildSpec gameProgramSpec(const std::string& program, const std::string& home) {
    ChildSpec spec;
    spec.program = program;
    spec.environment = {{"SDL_VIDEODRIVER", "offscreen"},
                        {"SDL_AUDIODRIVER", "dummy"},
                        {"ALSOFT_DRIVERS", "null"},
                        {"XDG_RUNTIME_DIR", home},
                        {"HOME", home},
                        {"XDG_DATA_HOME", home + "/data"},
                        {"QN_LOG_STDERR", "1"}};
    spec.messageBoxAnswer = "cancel";
    // A sanitizer build reports the GL and SDL state kept for the process unless it knows
    // the suppressions.
    spec.beforeStart = [] {
        // The final 0 keeps an LSAN_OPTIONS that is already set.
        setenv("LSAN_OPTIONS", "suppressions=" QN_TEST_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0", 0);
    };
    return spec;
}

bool stageProgram(const std::string& program, const std::string& media, const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path target = fs::path(folder) / fs::path(program).filename();
    // A hard link costs nothing on the same file system; elsewhere the program is copied.
    fs::create_hard_link(program, target, error);
    if (error) {
        error.clear();
        fs::copy_file(program, target, error);
        if (error) return false;
    }
    fs::copy(media, fs::path(folder) / "media", fs::copy_options::recursive, error);
    return !error;
}

ChildResult runChild(const ChildSpec& spec) {
    ChildResult result;
    testfiles::TempDirectory capture;
    const std::string outPath = capture.path() + "/out";
    const std::string errPath = capture.path() + "/err";
    result.pid = forkChild(spec, outPath, errPath);
    // Waiting first makes the files complete. After a failed fork, status stays -1 and both texts
    // are empty.
    if (result.pid > 0) waitpid(result.pid, &result.status, 0);
    result.out = readWhole(outPath);
    result.err = readWhole(errPath);
    return result;
}

}  // namespace testsupport
