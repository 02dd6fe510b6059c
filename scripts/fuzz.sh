#!/usr/bin/env bash
# Builds the fuzz targets of the outside-input readers (object streams,
# picture files, EXIF blocks, the language file, a scanner's frames, the
# scanner helper's answers, the update service's reply) with clang's
# libFuzzer through CMake, and runs each for a bounded time (FUZZ_SECONDS
# each, 40 by default) from a seed corpus: the streams, pictures, EXIF blocks
# and language files that the tests make (kept by a run of the test build's
# FuzzSeeds tests) or, for the last three, the seeds committed in
# fuzz/seeds, plus what earlier runs found. Prints how many inputs each
# target ran; exits non-zero when one crashes, hangs, leaks or traps, leaving
# the input beside its log in build/fuzz.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="$ROOT/build/fuzz"
TEST_BUILD="$ROOT/build/test"
SECONDS_PER_TARGET="${FUZZ_SECONDS:-40}"
JOBS="${JOBS:-$(nproc)}"

LAUNCHER=()
if command -v ccache >/dev/null; then
    LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$ROOT" -B "$OUT" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER="${FUZZ_CC:-clang}" -DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++}" \
      -DPLENNIX_FUZZ=ON -DPLENNIX_SANITIZE=ON -DPLENNIX_TESTS=OFF -DPLENNIX_BENCH=OFF \
      "${LAUNCHER[@]}" >/dev/null
TARGETS=(SceneStreamFuzz PictureFuzz ExifReaderFuzz LanguageFileFuzz ScanFramesFuzz ScanAnswersFuzz
         UpdateReplyFuzz)
cmake --build "$OUT" -j"$JOBS" --target "${TARGETS[@]}"

# The seeds come from the tests; they are made again when the test build
# has none yet (scripts/test.sh has just made them when it calls this).
SEEDS="$TEST_BUILD/fuzz-seeds"
if [ ! -d "$SEEDS/stream" ] || [ ! -d "$SEEDS/picture" ]; then
    if [ ! -f "$TEST_BUILD/CMakeCache.txt" ]; then
        cmake -S "$ROOT" -B "$TEST_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
              -DPLENNIX_SANITIZE=ON -DPLENNIX_TESTS=ON -DPLENNIX_BENCH=OFF >/dev/null
    fi
    cmake --build "$TEST_BUILD" -j"$JOBS" --target engine_tests app_tests
    ctest --test-dir "$TEST_BUILD" -R '^FuzzSeeds\.' --output-on-failure >/dev/null
fi

# What each target reads: its corpus folder, and the longest input tried.
declare -A CORPUS=([SceneStreamFuzz]=stream [PictureFuzz]=picture
                   [ExifReaderFuzz]=exif [LanguageFileFuzz]=language
                   [ScanFramesFuzz]=frames [ScanAnswersFuzz]=answers
                   [UpdateReplyFuzz]=reply)
declare -A MAX_LEN=([SceneStreamFuzz]=65536 [PictureFuzz]=65536
                    [ExifReaderFuzz]=8192 [LanguageFileFuzz]=16384
                    [ScanFramesFuzz]=8192 [ScanAnswersFuzz]=8192 [UpdateReplyFuzz]=8192)
# Seeds committed beside the targets, for readers whose tests leave none.
declare -A FIXED_SEEDS=([ScanFramesFuzz]="$ROOT/fuzz/seeds/frames"
                        [ScanAnswersFuzz]="$ROOT/fuzz/seeds/answers"
                        [UpdateReplyFuzz]="$ROOT/fuzz/seeds/reply")

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
for name in "${TARGETS[@]}"; do
    kind="${CORPUS[$name]}"
    corpus="$OUT/corpus/$kind"
    log="$OUT/$name.log"
    mkdir -p "$corpus"
    echo "fuzz: $name for ${SECONDS_PER_TARGET}s"
    if ! "$OUT/fuzz/$name" -max_total_time="$SECONDS_PER_TARGET" -timeout=20 \
            -rss_limit_mb=3072 -max_len="${MAX_LEN[$name]}" -print_final_stats=1 \
            -artifact_prefix="$OUT/$name-" "$corpus" "${FIXED_SEEDS[$name]:-$SEEDS/$kind}" >"$log" 2>&1; then
        tail -n 40 "$log"
        echo "fuzz: $name failed; the input is in $OUT/$name-*" >&2
        status=1
        continue
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    cov=$(grep -E '^#[0-9]+' "$log" | tail -n 1 | sed -n 's/.*cov: \([0-9]*\).*/\1/p')
    echo "fuzz: $name ran ${runs:-?} inputs (coverage ${cov:-?}), no finding"
done
[ "$status" -eq 0 ] && echo "fuzz: no crash, no hang, no leak"
exit "$status"
