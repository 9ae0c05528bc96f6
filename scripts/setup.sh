#!/usr/bin/env bash
# Installs the Debian packages that are missing: with "game", those the game needs to build
# and run (scripts/game_packages.txt); otherwise those and the tests' own
# (scripts/test_packages.txt).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lists=("$here/game_packages.txt")
case "${1:-all}" in
  game) ;;
  all) lists+=("$here/test_packages.txt") ;;
  *)
    echo "usage: $0 [game]" >&2
    exit 2
    ;;
esac
mapfile -t wanted < <(cat "${lists[@]}" | grep -v '^\s*#' | sed 's/\s*$//' | grep -v '^$')
missing=()
for p in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Run this once, then try again:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
