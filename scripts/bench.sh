#!/usr/bin/env bash
# Builds and runs every benchmark in build/bench.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
for b in "$root"/build/bench/*; do
  if [ -f "$b" ] && [ -x "$b" ]; then "$b"; fi
done
