#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it from the build tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" game
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQN_BUILD_TESTS=OFF -DQN_BUILD_BENCH=OFF
cmake --build "$root/build" -j"$(nproc)" --target quorvale
cd "$root/build"
exec ./quorvale "$@"
