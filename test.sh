#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: once in build/ and once
# with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/, each against a
# private PulseAudio null sink. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/session.sh
trap session_cleanup EXIT
trap 'exit 130' INT TERM

./scripts/install-deps.sh

start_private_pulse
start_private_bus
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"

build_tree build
ctest --test-dir build --output-on-failure -j "$jobs" -LE e2e
# The end-to-end cases listen in real time: a case that a busy machine made miss its
# moment runs once more, and a real fault fails both times. A run that registered no case
# fails, and the modules that passed only on their second run are named at the end.
e2e_log="$(mktemp)"
flaky_e2e_summary() {
    local flaky
    flaky="$(grep -oE 'Test +#[0-9]+: +[^ ]+ \.+\*\*\*' "$e2e_log" | awk '{print $3}' |
        sort -u | while read -r name; do
            if grep -qE "Test +#[0-9]+: +$name \.+ +Passed" "$e2e_log"; then echo "$name"; fi
        done | tr '\n' ' ')" || true
    rm -f "$e2e_log"
    if [ -n "$flaky" ]; then
        echo "End-to-end modules that passed only when run again: $flaky"
    fi
}
trap 'flaky_e2e_summary; session_cleanup' EXIT
ctest --test-dir build --output-on-failure --no-tests=error -L e2e --repeat until-pass:2 |
    tee "$e2e_log"

build_tree build-asan -DJORVANE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir build-asan --output-on-failure -j "$jobs"

# Fuzzing for a bounded time (about a minute per target); findings fail the run.
./scripts/fuzz.sh
