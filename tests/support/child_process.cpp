#include "child_process.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "temp_directory.h"

namespace testsupport {

namespace {

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Forks; the child sends its output to outPath and errPath when they are given.
pid_t forkChild(const ChildSpec& spec, const std::string& outPath, const std::string& errPath) {
    std::vector<std::string> all = {spec.program};
    all.insert(all.end(), spec.args.begin(), spec.args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_t pid = fork();
    if (pid != 0) return pid;
    if (!outPath.empty()) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(kChildCaptureFailed);
    }
    if (!spec.folder.empty() && chdir(spec.folder.c_str()) != 0) _exit(kChildFolderFailed);
    if (spec.messageBoxAnswer != nullptr) setenv("QN_MESSAGEBOX_ANSWER", spec.messageBoxAnswer, 1);
    for (const auto& [name, value] : spec.environment) setenv(name.c_str(), value.c_str(), 1);
    if (spec.beforeStart) spec.beforeStart();
    execv(spec.program.c_str(), argv.data());
    _exit(kChildExecFailed);
}

}  // namespace

pid_t startChild(const ChildSpec& spec) { return forkChild(spec, std::string(), std::string()); }

ChildResult runChild(const ChildSpec& spec) {
    ChildResult result;
    testfiles::TempDirectory capture;
    const std::string outPath = capture.path() + "/out";
    const std::string errPath = capture.path() + "/err";
    result.pid = forkChild(spec, outPath, errPath);
    if (result.pid > 0) waitpid(result.pid, &result.status, 0);
    result.out = readWhole(outPath);
    result.err = readWhole(errPath);
    return result;
}

}  // namespace testsupport
