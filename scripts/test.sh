#!/usr/bin/env bash
# Sets up what is missing, builds the test configuration under
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test: each
# test program whole, in one process, its tests shuffled with the run's seed,
# the programs in parallel; the tests that need a process of their own one
# per process (tests/CMakeLists.txt); then the fuzz stage.
#
# The seed is GTEST_RANDOM_SEED (1 to 99999), drawn when unset and printed.
# Given CTest entry names (a program's whole run is named after the program),
# it runs only those, without the fuzz stage: the replay that a failed run
# prints, for example
#     GTEST_RANDOM_SEED=4711 bash scripts/test.sh app_ui_tests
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
# Every whole run shuffles its tests with this seed.
export GTEST_RANDOM_SEED="${GTEST_RANDOM_SEED:-$(((RANDOM * 32768 + RANDOM) % 99999 + 1))}"

# The entries to run: the named ones, or all but the per-test duplicates of
# the whole runs (label "single", kept for running one test by hand).
SELECT=(-LE single)
if [ "$#" -gt 0 ]; then
    pattern=""
    for name in "$@"; do
        pattern+="${pattern:+|}$(printf '%s' "$name" | sed 's#[][\\.*^$()?+|]#\\&#g')"
    done
    SELECT=(-R "^($pattern)\$" --no-tests=error)
fi

# The printing tests print through a private CUPS scheduler of their own,
# stopped again however the tests end.
eval "$(bash "$ROOT/scripts/cups-test-scheduler.sh" start "$BUILD")"
trap 'bash "$ROOT/scripts/cups-test-scheduler.sh" stop "$BUILD"' EXIT
cd "$BUILD"
echo "tests: every program whole, shuffled with seed $GTEST_RANDOM_SEED"
status=0
failed="$BUILD/Testing/Temporary/LastTestsFailed.log"
rm -f "$failed"
ctest --output-on-failure -j"$(nproc)" --timeout 600 "${SELECT[@]}" || status=$?
bash "$ROOT/scripts/cups-test-scheduler.sh" stop "$BUILD"
trap - EXIT
if [ "$status" -ne 0 ]; then
    # LastTestsFailed.log holds "number:name" lines; ctest can also fail
    # with no test failed (a name that matched nothing), and then the
    # replay is the same command.
    replay=""
    if [ -s "$failed" ]; then
        while IFS= read -r line; do
            replay+=" $(printf '%q' "${line#*:}")"
        done < "$failed"
    else
        for name in "$@"; do replay+=" $(printf '%q' "$name")"; done
    fi
    echo "tests: failed with seed $GTEST_RANDOM_SEED; the same again:" >&2
    echo "    GTEST_RANDOM_SEED=$GTEST_RANDOM_SEED bash scripts/test.sh$replay" >&2
    exit "$status"
fi
[ "$#" -gt 0 ] || bash "$ROOT/scripts/fuzz.sh"
