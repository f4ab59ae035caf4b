#!/usr/bin/env bash
# Installs what is missing, checks the format of every C++ file, builds, checks that the tree
# compiles with clang too, starts what the tests need and runs every test; then runs the whole
# suite again under the address, leak and undefined-behaviour sanitizers (build-asan/). The
# quick checks come first, so that they fail before the long suites run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/check-format.sh"
bash "$root/scripts/build.sh"
bash "$root/scripts/check-clang.sh"
bash "$root/scripts/build.sh" asan
bash "$root/scripts/start-cups.sh"
export QT_QPA_PLATFORM=offscreen
# A home and a runtime folder of this run's own: the credential store's session bus and
# keyring live there, and Qt finds the private runtime folder it expects. Both go at the end.
session="$(mktemp -d)"
trap 'rm -rf "$session"' EXIT
export HOME="$session/home" XDG_RUNTIME_DIR="$session/run"
mkdir -m 700 "$HOME" "$XDG_RUNTIME_DIR"
# A failed allocation throws as without the sanitizer (the tests run out of memory on purpose).
# Leaks fail a test; scripts/lsan.supp names what a library loses in its own frames.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:allocator_may_return_null=1:detect_leaks=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
suite='ctest --output-on-failure --parallel "$(nproc)" --timeout 600'
dbus-run-session -- sh -c "printf %s quillory-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; cd '$root/build' && $suite && cd '$root/build-asan' && $suite"
