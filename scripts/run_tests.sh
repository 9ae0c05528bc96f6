#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
build="$root/build-check"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQN_SANITIZE=ON
cmake --build "$build" -j"$(nproc)"
cd "$build"
# The packages above include lldb: the crash-dump tests must not skip it here.
export QN_REQUIRE_LLDB=1
ctest --output-on-failure -j"$(nproc)"
if [ -x "$root/scripts/run_fuzz.sh" ]; then
  bash "$root/scripts/run_fuzz.sh"
fi
