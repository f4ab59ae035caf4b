#!/usr/bin/env bash
# Prints the path of clang++; fails, saying where to get it, when there is none.
set -euo pipefail
if ! command -v clang++; then
  echo "clang++ not found: scripts/install-deps.sh installs it" >&2
  exit 1
fi
