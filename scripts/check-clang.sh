#!/usr/bin/env bash
# Fails when a file of the tree does not compile with clang: every command of build/'s
# compile database (the g++ build) runs again with clang++ and -fsyntax-only, so nothing is
# written. Needs build/ configured and built first: the database, and the moc and uic files
# its commands name.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
database="$root/build/compile_commands.json"
clang="$(bash "$root/scripts/find-clang.sh")"
if [[ ! -f "$database" ]]; then
  echo "$database is missing: run scripts/build.sh first" >&2
  exit 1
fi
/usr/bin/python3 - "$database" "$clang" "$(nproc)" <<'EOF'
import json, shlex, subprocess, sys
from concurrent.futures import ThreadPoolExecutor

database, clang, jobs = sys.argv[1], sys.argv[2], int(sys.argv[3])

def clang_command(entry):
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    command = [clang]
    skip = False
    for arg in args[1:]:
        if skip:
            skip = False
        elif arg == "-o":
            skip = True
        elif arg != "-c":
            command.append(arg)
    # The build's options are all clang's too; a warning option only g++ knows, should one
    # come, would otherwise fail the check under -Werror.
    return command + ["-Wno-unknown-warning-option", "-fsyntax-only"]

def check(entry):
    result = subprocess.run(clang_command(entry), cwd=entry["directory"], capture_output=True, text=True)
    return entry["file"], result.returncode, result.stderr

entries = json.load(open(database))
failed = 0
with ThreadPoolExecutor(max_workers=jobs) as pool:
    for file, code, errors in pool.map(check, entries):
        if code != 0:
            failed += 1
            sys.stderr.write(errors)
if failed:
    print(f"{failed} of {len(entries)} files do not compile with clang", file=sys.stderr)
    sys.exit(1)
print(f"All {len(entries)} files compile with clang.")
EOF
