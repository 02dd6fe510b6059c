#!/usr/bin/env bash
# Sets up what is missing, builds the test configuration under
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
bash "$ROOT/scripts/setup.sh"

BUILD="$ROOT/build/test"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DPLENNIX_SANITIZE=ON -DPLENNIX_TESTS=ON -DPLENNIX_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
# SANE sees only its virtual test devices.
export SANE_CONFIG_DIR="$ROOT/tests/sane"
# The printing tests print through a private CUPS scheduler of their own,
# stopped again however the tests end.
eval "$(bash "$ROOT/scripts/cups-test-scheduler.sh" start "$BUILD")"
trap 'bash "$ROOT/scripts/cups-test-scheduler.sh" stop "$BUILD"' EXIT
cd "$BUILD"
ctest --output-on-failure -j"$(nproc)" --timeout 600
bash "$ROOT/scripts/cups-test-scheduler.sh" stop "$BUILD"
bash "$ROOT/scripts/fuzz.sh"
