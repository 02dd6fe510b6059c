#!/usr/bin/env bash
# Sets up what is missing and builds the program in Release.
# The program has no window yet: this builds the engine and its tools and
# stops there.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
bash "$ROOT/scripts/setup.sh"
BUILD="$ROOT/build/release"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLENNIX_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
echo "run: built in $BUILD"
