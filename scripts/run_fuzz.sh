#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz (engine and fuzz targets only)
# and runs each fuzz_NAME for a fixed time over its corpus in tests/fuzz_corpus/NAME.
# QN_FUZZ_SECONDS (default 20) sets the time per target, QN_JOBS the build jobs,
# QN_FUZZ_PARALLEL how many targets run at once.
# A single allocation above the malloc limit, or a process above the RSS limit, is an
# out-of-memory, which fails the run like a crash: no reader may size a block by a
# file's claim alone. The targets' own standard error is dropped (readers report damage
# there, once per input); libFuzzer's and the sanitizers' reports still come through.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
seconds="${QN_FUZZ_SECONDS:-20}"
jobs="${QN_JOBS:-$(nproc)}"

generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
CC=clang CXX=clang++ cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQN_FUZZ=ON -DQN_BUILD_TESTS=OFF -DQN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_targets -j"$jobs"

status=0
artifacts="$build/fuzz/artifacts"
logs=$(mktemp -d)
mkdir -p "$artifacts"
# Targets run side by side (QN_FUZZ_PARALLEL at once, default one a core; each may use up
# to the RSS limit); each one's output is printed whole when it ends.
parallel="${QN_FUZZ_PARALLEL:-$(nproc)}"
run_target() {
  local target=$1 name=$2 corpus=$3 scratch
  scratch=$(mktemp -d)
  # New inputs go to the scratch folder; the kept corpus is only read. Crashes are kept
  # in build-fuzz/fuzz/artifacts.
  if ! "$target" -max_total_time="$seconds" -print_final_stats=1 \
      -malloc_limit_mb=512 -rss_limit_mb=2048 -close_fd_mask=2 \
      -artifact_prefix="$artifacts/$name-" "$scratch" "$corpus" >"$logs/$name.log" 2>&1; then
    touch "$logs/$name.failed"
  fi
  rm -rf "$scratch"
}
names=()
for target in "$build"/fuzz/fuzz_*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  name=$(basename "$target")
  name=${name#fuzz_}
  corpus="$root/tests/fuzz_corpus/$name"
  mkdir -p "$corpus"
  names+=("$name")
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  run_target "$target" "$name" "$corpus" &
done
wait
for name in "${names[@]}"; do
  echo "== fuzz_$name: ${seconds}s over tests/fuzz_corpus/$name"
  cat "$logs/$name.log"
  if [ -e "$logs/$name.failed" ]; then
    echo "fuzz_$name failed; inputs in $artifacts" >&2
    status=1
  fi
done
rm -rf "$logs"
exit $status
