#!/usr/bin/env bash
# Builds the fuzz targets of the outside-input readers (the EXIF block, the
# language file, a scanner's frames, the update service's reply) with
# clang's libFuzzer and runs each for a bounded time from a small seed
# corpus. Exits non-zero when a target crashes or hangs.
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
"$CXX" "${FLAGS[@]}" -o "$OUT/ScanFramesFuzz" \
    "$ROOT/fuzz/ScanFramesFuzz.cpp" "$ROOT/platform/twain/ScanFrames.cpp"
"$CXX" "${FLAGS[@]}" -o "$OUT/UpdateReplyFuzz" \
    "$ROOT/fuzz/UpdateReplyFuzz.cpp" "$ROOT/platform/kestrup/UpdateReply.cpp"

# Seeds: small EXIF photos in both byte orders and language files in each
# encoding, plus the language file that ships.
seed() { mkdir -p "$(dirname "$1")"; printf '%b' "$2" >"$1"; }
rm -rf "$OUT/seeds" "$OUT/corpus"
mkdir -p "$OUT/corpus/exif" "$OUT/corpus/language" "$OUT/corpus/frames" "$OUT/corpus/reply"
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
# Frames: one grey frame of 4 by 2, line art of 9 by 1, three passes of 2 by 1.
seed "$OUT/seeds/frames/grey" "\x00\x00\x01\x04\x00\x02\x00\x01\x08\x00abcdefgh"
seed "$OUT/seeds/frames/lineart" "\x00\x00\x00\x09\x00\x01\x00\x01\x02\x00\xf0\x80"
seed "$OUT/seeds/frames/threepass" "\x02\x02\x01\x02\x00\xff\xff\x01\x02\x00ab\x03\x01\x02\x00\xff\xff\x01\x02\x00cd\x04\x01\x02\x00\xff\xff\x01\x02\x00ef"
seed "$OUT/seeds/reply/newer" "PLENNIX-UPDATE 1\r\nproduct=KTMQ\r\nversion=1.2.3.4\r\npage=https://www.example.com/\r\n"
seed "$OUT/seeds/reply/bare" "PLENNIX-UPDATE 1\nversion=2\nproduct=KTMQ"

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
run ScanFramesFuzz "$OUT/corpus/frames" "$OUT/seeds/frames"
run UpdateReplyFuzz "$OUT/corpus/reply" "$OUT/seeds/reply"
echo "fuzz: no crash, no hang"
