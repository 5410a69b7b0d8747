#!/usr/bin/env bash
# Builds the picture decoders' libFuzzer targets (TGA, PNG, JPEG, WebP, HEIF, GIF, TIFF,
# SVG) with clang
# and fuzzes each for FUZZ_SECONDS (default 60) from its seed corpus. Every
# input a target ever failed on belongs in its regressions folder, which runs
# first (and in the unit tests): tests/fuzz/regressions/ for TGA,
# tests/fuzz/png/regressions/, tests/fuzz/jpeg/regressions/ and likewise
# webp/, heif/, gif/, tiff/ and svg/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
# Crash reports name the functions and lines (llvm-14, from setup.sh).
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
cmake --preset fuzz
cmake --build --preset fuzz -j"$(nproc)"

# Leaks inside system libraries (tests/lsan.supp) are not the decoders'.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p build-fuzz/artifacts

# The video decoders that libheif runs, libdav1d (AV1) and libde265 (HEVC),
# print their own complaints about each damaged input on standard error,
# hundreds of lines a minute. Those known lines are left out of the log;
# every other line, libFuzzer's and a sanitizer's report among them, stays.
decoder_lines='^(Unknown (Metadata )?OBU type [0-9]+( of size [0-9]+)?'
decoder_lines+='|Error parsing (OBU data|sequence header|frame header)'
decoder_lines+='|Overrun in OBU bit buffer( into next OBU)?'
decoder_lines+="|Input validation check '.*' failed in dav1d_[a-z_]+!"
decoder_lines+='|Frame size [0-9]+x[0-9]+ exceeds limit [0-9]+'
decoder_lines+='|Malformed ITU-T T\.35 metadata message format'
decoder_lines+='|Compiled without support for [0-9]+-bit decoding'
decoder_lines+='|SPS error: .*|SPS header missing, cannot decode SEI|PPS [0-9]+ has not been read)$'
without_decoder_lines() {
  local status=0
  grep --line-buffered -v -E -e "$decoder_lines" || status=$?
  [ "$status" -le 1 ]  # 1: every line was one of them
}
# run COMMAND...: COMMAND with its standard error filtered; its own status
# (pipefail: the filter itself ends with 0).
run() {
  { "$@" 2>&1 1>&3 3>&- | without_decoder_lines >&2 3>&-; } 3>&1
}

# fuzz NAME CORPUS REGRESSIONS MAX_LEN [libFuzzer options...]
fuzz() {
  local name=$1 corpus=$2 regressions=$3 max_len=$4
  shift 4
  local fuzzer=build-fuzz/tests/fuzz/vitrelle_${name}_fuzzer
  mapfile -t inputs < <(find "$regressions" -type f ! -name README.md | sort)
  if [ ${#inputs[@]} -gt 0 ]; then
    run "$fuzzer" "$@" "${inputs[@]}"
  fi
  mkdir -p "$work/$name"
  if ! run "$fuzzer" -max_total_time="${FUZZ_SECONDS:-60}" -max_len="$max_len" -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix=build-fuzz/artifacts/"$name"- "$@" "$work/$name" "$corpus"; then
    echo "fuzz: the $name decoder failed on an input in build-fuzz/artifacts/; copy it to $regressions/" >&2
    exit 1
  fi
}

fuzz tga tests/fuzz/corpus tests/fuzz/regressions 8192
# A single allocation above 300 MB means a header was believed too far.
fuzz png tests/fuzz/png/corpus tests/fuzz/png/regressions 16384 -malloc_limit_mb=300
fuzz jpeg tests/fuzz/jpeg/corpus tests/fuzz/jpeg/regressions 16384 -malloc_limit_mb=300
# libwebp holds a lossless picture whole, 4 bytes a pixel: 432 MB at 108 megapixels.
fuzz webp tests/fuzz/webp/corpus tests/fuzz/webp/regressions 16384 -malloc_limit_mb=600
# libheif decodes a picture whole: up to 50 megapixels of RGB and its planes.
fuzz heif tests/fuzz/heif/corpus tests/fuzz/heif/regressions 32768 -malloc_limit_mb=600
fuzz gif tests/fuzz/gif/corpus tests/fuzz/gif/regressions 16384 -malloc_limit_mb=300
# libtiff's largest block is 512 MB (its strips as decoded).
fuzz tiff tests/fuzz/tiff/corpus tests/fuzz/tiff/regressions 16384 -malloc_limit_mb=600
# SVG is drawn into one 1024 x 1024 surface, and librsvg's own of that size.
fuzz svg tests/fuzz/svg/corpus tests/fuzz/svg/regressions 16384 -malloc_limit_mb=300
