#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang's libFuzzer into build-fuzz/ and runs each for a
# short, bounded time (FUZZ_SECONDS, 10 by default), starting from the seeds in fuzz/seeds/.
# Fails without clang (scripts/install-deps.sh installs it). Inputs that crash land in
# build-fuzz/crashes/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${FUZZ_SECONDS:-10}"
clang="$(bash "$root/scripts/find-clang.sh")"
build="$root/build-fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$clang" -DQUILLORY_FUZZ=ON \
  -DQUILLORY_BUILD_TESTS=OFF -DQUILLORY_BUILD_BENCHMARKS=OFF >/dev/null
targets=(mark_file profile_file base64 check_tree template group_tree whole_stock connection_target
  shared_strings introduction_field str_to_int)
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]/#/fuzz_}"
# Options of single targets. The driver manager's listing of data sources keeps memory from one
# call to the next, so the leak check after each run scanned the heap again and again: five
# times fewer runs a second.
declare -A options=([connection_target]="-detect_leaks=0")

export QT_QPA_PLATFORM=offscreen
mkdir -p "$build/crashes"
failed=()
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  echo "== fuzz_$target: ${seconds} s"
  # shellcheck disable=SC2086 # the options are words of their own
  if ! "$build/bin/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 ${options[$target]:-} \
      -artifact_prefix="$build/crashes/$target-" "$corpus" "$root/fuzz/seeds/$target" \
      >"$build/fuzz_$target.log" 2>&1; then
    failed+=("$target")
    tail -n 40 "$build/fuzz_$target.log"
  else
    grep -E '^Done|^#[0-9]+.*DONE' "$build/fuzz_$target.log" | tail -n 1 || true
  fi
done
if ((${#failed[@]})); then
  echo "Fuzz targets that found a fault: ${failed[*]} (inputs in $build/crashes/)"
  exit 1
fi
echo "No fault found."
