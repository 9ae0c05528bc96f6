#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs every test, then every fuzz target for a short time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
build="$root/build-check"
# Ninja for a new build folder: it compiles the tests while the libraries they link are still
# building. A folder configured before keeps its generator.
generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQN_SANITIZE=ON
cmake --build "$build" -j"$(nproc)"
cd "$build"
# Here a drawing test without a GL context, a crash-dump test without lldb, or a test
# against an outside tool (ImageMagick, zip, luac5.1) without it fails (the packages above
# include them all): a broken set-up must not pass as skips.
export QN_REQUIRE_GL=1 QN_REQUIRE_LLDB=1 QN_REQUIRE_TOOLS=1
ctest --output-on-failure -j"$(nproc)"
bash "$root/scripts/run_fuzz.sh"
