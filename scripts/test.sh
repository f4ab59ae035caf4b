#!/usr/bin/env bash
# Installs what is missing, builds, starts what the tests need and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
bash "$root/scripts/start-cups.sh"
cd "$root/build"
export QT_QPA_PLATFORM=offscreen
# The credential store needs a session bus and an unlocked keyring; both live for this run only.
export HOME="$(mktemp -d)"
exec dbus-run-session -- sh -c 'printf %s quillory-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; ctest --output-on-failure --parallel "$(nproc)" --timeout 600'
