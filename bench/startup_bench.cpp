// Start-up: from exec of the sprite window program to the end of its first presented
// frame (the program prints a line right after it), one sprite on the offscreen driver.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Seconds from the exec to the line, or a negative value when the program did not get there.
double timeToFirstFrame() {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1.0;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return -1.0;
    }
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        const char* program = QN_SPRITE_WINDOW;
        execl(program, program, "--frames", "1", "--sprites", "1", "--startup", "1", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string output;
    double seconds = -1.0;
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buffer, sizeof(buffer))) > 0) {
        output.append(buffer, static_cast<size_t>(got));
        if (output.find("first frame presented\n") != std::string::npos) {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            break;
        }
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return seconds;
}

void BM_StartToFirstPresentedFrame(benchmark::State& state) {
    for (auto _ : state) {
        const double seconds = timeToFirstFrame();
        if (seconds < 0.0) {
            state.SkipWithError("the sprite window program did not present a frame");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_StartToFirstPresentedFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
