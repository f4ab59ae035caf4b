#!/usr/bin/env bash
# Installs what is missing, builds, starts what the tests need and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
bash "$root/scripts/start-cups.sh"
cd "$root/build"
export QT_QPA_PLATFORM=offscreen
# A home and a runtime folder of this run's own: the credential store's session bus and
# keyring live there, and Qt finds the private runtime folder it expects. Both go at the end.
session="$(mktemp -d)"
trap 'rm -rf "$session"' EXIT
export HOME="$session/home" XDG_RUNTIME_DIR="$session/run"
mkdir -m 700 "$HOME" "$XDG_RUNTIME_DIR"
dbus-run-session -- sh -c 'printf %s quillory-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; ctest --output-on-failure --parallel "$(nproc)" --timeout 600'
