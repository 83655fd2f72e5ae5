#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang in build-fuzz/, makes their seed
# inputs, and runs each target for a bounded time (FUZZ_SECONDS, 60 by default). An input
# that crashes a target or breaks one of its checks is kept in tests/fuzz/regressions/,
# where the ordinary tests replay it from then on, and the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-60}"
tree=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$tree" -G Ninja -DJORVANE_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$tree" --target fuzz_seeds fuzz_mp3 fuzz_wav fuzz_update fuzz_store

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# A damaged store is reported on every input; the report is not what is being tested.
export QT_LOGGING_RULES="jorvane.registry.warning=false"
# The targets write their input to a file at every run: memory is faster than a disk.
scratch="$(mktemp -d "$( [ -w /dev/shm ] && echo /dev/shm || echo "$PWD/$tree")/jorvane-fuzz.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"
rm -rf "$tree/seeds"
"$tree/fuzz_seeds" "$tree/seeds"

status=0
summary=()
for target in mp3 wav update store; do
  corpus="$tree/corpus/$target"
  kept="tests/fuzz/regressions/$target"
  mkdir -p "$corpus" "$kept"
  log="$tree/fuzz-$target.log"
  if "$tree/fuzz_$target" -max_total_time="$seconds" -max_len=65536 -timeout=20 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$kept/" \
      "$corpus" "$tree/seeds/$target" >"$log" 2>&1; then
    result=ok
  else
    result="FINDING (kept in $kept/)"
    status=1
    tail -n 40 "$log" >&2
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  summary+=("fuzz_$target: ${runs:-?} runs, ${rate:-?} per second, $result")
done
printf '%s\n' "${summary[@]}" | tee "$tree/fuzz-summary.txt"
exit "$status"
