#!/usr/bin/env bash
# Builds the tests with ThreadSanitizer in build-tsan and runs the view streamer's tests,
# whose threaded case streams views on the real thread while the main thread reads them,
# the demo play-throughs, where the streamer thread loads the views that the main
# thread's frames play through (and that the save game's writer and loader hold it off
# from), and the music player's tests, whose tracks load on the streamer thread while the
# main thread starts, stops and checks them.
# Any report fails the run. QN_JOBS sets the build jobs; QN_TSAN_FILTER the tests run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-tsan"
jobs="${QN_JOBS:-$(nproc)}"
filter="${QN_TSAN_FILTER:-ViewStreamerTest.*:GameTest.TheViewStreamer*:DemoPlayTest.*:DemoStreamingTest.*:MusicPlayerTest.*:DemoMusicTest.*:DemoSaveTest.*:DemoPanelTest.*:DemoPauseMenuTest.*:DemoPersonPlaysTest.*:HintSearchTest.*}"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQN_TSAN=ON -DQN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target tests -j"$jobs"

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null QN_MESSAGEBOX_ANSWER=cancel
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 exitcode=66 suppressions=$root/tests/tsan.supp ${TSAN_OPTIONS:-}"
"$build/tests/tests" --gtest_filter="$filter"
