#!/usr/bin/env bash
# Configures and builds into build/ (Release with debug info). With "asan", builds the
# address- and undefined-behaviour-sanitizer variant into build-asan/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$root/build"
options=(-DQUILLORY_WERROR=ON)
if [ "${1:-}" = asan ]; then
  dir="$root/build-asan"
  options+=(-DQUILLORY_SANITIZE=ON)
fi
cmake -S "$root" -B "$dir" -G Ninja "${options[@]}" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
