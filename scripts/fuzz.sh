#!/usr/bin/env bash
# Builds the fuzz targets of the outside-input readers (the EXIF block, the
# language file) with clang's libFuzzer and runs each for a bounded time from
# a small seed corpus. Exits non-zero when a target crashes or hangs.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="$ROOT/build/fuzz"
SECONDS_PER_TARGET="${FUZZ_SECONDS:-20}"
CXX="${FUZZ_CXX:-clang++}"
FLAGS=(-std=c++20 -g -O1 -ffp-contract=off -fno-omit-frame-pointer
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$ROOT")

mkdir -p "$OUT"
"$CXX" "${FLAGS[@]}" -o "$OUT/ExifReaderFuzz" \
    "$ROOT/fuzz/ExifReaderFuzz.cpp" "$ROOT/app/shell/ExifReader.cpp"
"$CXX" "${FLAGS[@]}" -o "$OUT/LanguageFileFuzz" \
    "$ROOT/fuzz/LanguageFileFuzz.cpp" "$ROOT/app/shell/LanguageFile.cpp" \
    "$ROOT/app/shell/UnicodeTextReader.cpp" "$ROOT/app/shell/Localization.cpp"

# Seeds: small EXIF photos in both byte orders and language files in each
# encoding, plus the language file that ships.
seed() { mkdir -p "$(dirname "$1")"; printf '%b' "$2" >"$1"; }
rm -rf "$OUT/seeds" "$OUT/corpus"
mkdir -p "$OUT/corpus/exif" "$OUT/corpus/language"
TIFF_II='II*\x00\x08\x00\x00\x00\x02\x00\x1a\x01\x05\x00\x01\x00\x00\x00\x26\x00\x00\x00\x1b\x01\x05\x00\x01\x00\x00\x00\x2e\x00\x00\x00\x00\x00\x00\x00\x2c\x01\x00\x00\x01\x00\x00\x00\x48\x00\x00\x00\x01\x00\x00\x00'
TIFF_MM='MM\x00*\x00\x00\x00\x08\x00\x02\x01\x1a\x00\x05\x00\x00\x00\x01\x00\x00\x00\x26\x01\x28\x00\x03\x00\x00\x00\x01\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x2e\x23\x00\x00\x00\x64'
JFIF='\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x48\x00\x48\x00\x00'
seed "$OUT/seeds/exif/intel.jpg" "\xff\xd8\xff\xe1\x00\x3eExif\x00\x00${TIFF_II}\xff\xd9"
seed "$OUT/seeds/exif/motorola.jpg" "\xff\xd8${JFIF}\xff\xe1\x00\x36Exif\x00\x00${TIFF_MM}\xff\xd9"
seed "$OUT/seeds/exif/plain.jpg" "\xff\xd8${JFIF}\xff\xdb\x00\x04\x00\x00\xff\xd9"
seed "$OUT/seeds/language/utf8" "\x00\xef\xbb\xbfID\tENGLISH\tFRENCH\r\nID_OK\tOK\tD'accord\r\nID_T\tA\\\\nB_tC\n"
seed "$OUT/seeds/language/utf16le" "\x06\xff\xfeI\x00D\x00\t\x00F\x00R\x00E\x00N\x00C\x00H\x00\r\x00\n\x00K\x00\t\x00\xe9\x00"
seed "$OUT/seeds/language/utf16be" "\x06\xfe\xff\x00I\x00D\x00\t\x00F\x00R\x00E\x00N\x00C\x00H\x00\r\x00K\x00\t\xd8\x3d\xde\x00"
seed "$OUT/seeds/language/ansi" "\x08ID\tgerman\rID_X\t\xe4\x80\t\t\x9c\n"
{ printf '\x01'; head -c 4000 "$ROOT/app/res/language.txt"; } >"$OUT/seeds/language/shipped"

run() {
    local name="$1" corpus="$2" seeds="$3" log="$OUT/$1.log"
    echo "fuzz: $name for ${SECONDS_PER_TARGET}s"
    if ! "$OUT/$name" -max_total_time="$SECONDS_PER_TARGET" -timeout=5 -rss_limit_mb=2048 \
            -artifact_prefix="$OUT/$name-" "$corpus" "$seeds" >"$log" 2>&1; then
        tail -n 40 "$log"
        echo "fuzz: $name failed; the input is in $OUT/$name-*" >&2
        return 1
    fi
    grep -E '^(#[0-9]+|Done)' "$log" | tail -n 1 || true
}
run ExifReaderFuzz "$OUT/corpus/exif" "$OUT/seeds/exif"
run LanguageFileFuzz "$OUT/corpus/language" "$OUT/seeds/language"
echo "fuzz: no crash, no hang"
