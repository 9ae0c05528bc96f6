#!/usr/bin/env bash
# Runs each workload on our engine (sprite_window of a Release build) and on LÖVE 11.4
# alternately, in one 1366 x 768 Xvfb screen on Mesa's llvmpipe with vsync off, and prints
# the medians and ratios.
#
#   bench/peer/run_side_by_side.sh [--rounds N] [--frames N] [--before BUILD] [--workload W]... [BUILD]
#
# BUILD is the Release tree to measure (default build-release); --before adds a second
# tree of ours (e.g. one built from main) to every round, so before and after are
# measured in the same run; --workload (repeatable, e.g. "particles 50000") runs only
# those. Installs the love package when it is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
rounds=5
frames=300
before=""
build="$root/build-release"
chosen=()
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --frames) frames=$2; shift 2 ;;
    --before) before=$(cd "$2" && pwd); shift 2 ;;
    --workload) chosen+=("$2"); shift 2 ;;
    -h | --help) sed -n '2,10p' "$0"; exit 0 ;;
    *) build=$(cd "$1" && pwd); shift ;;
  esac
done

if ! dpkg-query -W -f='${Status}' love 2>/dev/null | grep -q "install ok installed"; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "LÖVE is missing. Run this once, then try again:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y love" >&2
    exit 1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends love
fi
for tree in "$build" ${before:+"$before"}; do
  if [ ! -x "$tree/sprite_window" ]; then
    echo "no $tree/sprite_window: configure with -DCMAKE_BUILD_TYPE=Release and build the sprite_window target" >&2
    exit 1
  fi
done

# Both sides share one X screen; the rest of the script runs inside it.
if [ -z "${QN_PEER_SCREEN:-}" ]; then
  args=(--rounds "$rounds" --frames "$frames")
  [ -n "$before" ] && args+=(--before "$before")
  for w in ${chosen[@]+"${chosen[@]}"}; do args+=(--workload "$w"); done
  QN_PEER_SCREEN=1 exec xvfb-run -a -s "-screen 0 1366x768x24" "$0" "${args[@]}" "$build"
fi
export vblank_mode=0 LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe SDL_AUDIODRIVER=dummy

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/sprite_window" --pictures "$work"

workloads=("sprite1" "tiny20000" "particles 10000" "particles 50000" "text2000")
[ ${#chosen[@]} -gt 0 ] && workloads=("${chosen[@]}")
sides=(ours)
[ -n "$before" ] && sides+=(before)
sides+=(peer)

# Appends "WORKLOAD SIDE frame MSEC" and, for particles, "WORKLOAD SIDE update NSEC".
run_one() {
  local side=$1 label=$2 name=$3 arg=$4 out
  case "$side" in
    ours) out=$("$build/sprite_window" --workload "$name" $arg --frames "$frames" 2>&1) ;;
    before) out=$("$before/sprite_window" --workload "$name" $arg --frames "$frames" 2>&1) ;;
    peer) out=$(love "$here/$name" "$work" "$frames" $arg 2>&1) ;;
  esac
  local frame update
  frame=$(sed -n 's/.*mean frame \([0-9.]*\) msec.*/\1/p' <<<"$out")
  update=$(sed -n 's/.*update \([0-9.]*\) nsec\/particle.*/\1/p' <<<"$out")
  if [ -z "$frame" ]; then
    echo "$side $label failed:" >&2
    echo "$out" >&2
    exit 1
  fi
  echo "$label $side frame $frame" >>"$work/results"
  [ -n "$update" ] && echo "$label $side update $update" >>"$work/results"
  return 0
}

for ((round = 0; round < rounds; ++round)); do
  echo "round $((round + 1)) of $rounds" >&2
  for workload in "${workloads[@]}"; do
    read -r name arg <<<"$workload"
    label=$name${arg:+_$arg}
    # Each round starts with another side, so neither always runs first.
    for ((i = 0; i < ${#sides[@]}; ++i)); do
      run_one "${sides[$(((round + i) % ${#sides[@]}))]}" "$label" "$name" "${arg:-}"
    done
  done
done

echo "Medians of $rounds rounds, $frames frames each after 30 of warm-up, 1366 x 768, llvmpipe, vsync off"
awk -v sides="${sides[*]}" -v order="sprite1 tiny20000 particles_10000 particles_50000 text2000" '
  function median(key,   n, i, j, t, v) {
    n = split(values[key], v, " ")
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  { values[$1 " " $2 " " $3] = values[$1 " " $2 " " $3] " " $4 }
  END {
    ns = split(sides, s, " "); nw = split(order, w, " ")
    line = sprintf("%-18s", "frame (msec)")
    for (i = 1; i <= ns; ++i) line = line sprintf("%12s", s[i])
    line = line sprintf("%12s", "ours/peer")
    if (ns == 3) line = line sprintf("%14s%14s", "before/peer", "ours/before")
    print line
    for (k = 1; k <= nw; ++k) {
      if (!((w[k] " ours frame") in values)) continue
      line = sprintf("%-18s", w[k])
      for (i = 1; i <= ns; ++i) { m[s[i]] = median(w[k] " " s[i] " frame"); line = line sprintf("%12.3f", m[s[i]]) }
      line = line sprintf("%12.2f", m["ours"] / m["peer"])
      if (ns == 3) line = line sprintf("%14.2f%14.2f", m["before"] / m["peer"], m["ours"] / m["before"])
      print line
    }
    print ""
    line = sprintf("%-18s", "update (nsec/p.)")
    for (i = 1; i <= ns; ++i) line = line sprintf("%12s", s[i])
    print line sprintf("%12s", "ours/peer")
    for (k = 3; k <= 4; ++k) {
      if (!((w[k] " ours update") in values)) continue
      line = sprintf("%-18s", w[k])
      for (i = 1; i <= ns; ++i) { u[k, s[i]] = median(w[k] " " s[i] " update"); line = line sprintf("%12.1f", u[k, s[i]]) }
      print line sprintf("%12.2f", u[k, "ours"] / u[k, "peer"])
    }
    if (!((w[3] " ours update") in values) || !((w[4] " ours update") in values)) exit
    line = sprintf("%-18s", "50,000 / 10,000")
    for (i = 1; i <= ns; ++i) line = line sprintf("%12.2f", u[4, s[i]] / u[3, s[i]])
    print line
  }' "$work/results"
