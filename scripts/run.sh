#!/usr/bin/env bash
# Sets up what is missing, builds the program in Release and starts it; the
# arguments go to the program ("/ZV" for whiteboard mode, a photo to open).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
bash "$ROOT/scripts/setup.sh"
BUILD="$ROOT/build/release"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLENNIX_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
exec "$BUILD/bin/plennix" "$@"
