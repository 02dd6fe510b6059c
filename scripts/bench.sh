#!/usr/bin/env bash
# Builds the benchmarks in Release and runs the one named (or all).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
bash "$ROOT/scripts/setup.sh"
BUILD="$ROOT/build/bench"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLENNIX_TESTS=OFF -DPLENNIX_BENCH=ON >/dev/null
# At most 4 jobs: the machine is shared.
cmake --build "$BUILD" -j"${JOBS:-4}"
for b in "$BUILD"/bench/*; do
  [ -x "$b" ] && [ -f "$b" ] || continue
  if [ $# -eq 0 ] || [ "$(basename "$b")" = "$1" ]; then "$b" "${@:2}"; fi
done
