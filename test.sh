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
# moment runs once more, and a real fault fails both times.
ctest --test-dir build --output-on-failure -L e2e --repeat until-pass:2

build_tree build-asan -DJORVANE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir build-asan --output-on-failure -j "$jobs"

# Fuzzing for a bounded time (about a minute per target); findings fail the run.
./scripts/fuzz.sh
