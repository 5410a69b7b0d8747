#!/usr/bin/env bash
# Builds the picture decoders' libFuzzer targets (TGA, PNG, JPEG, WebP, HEIF) with clang
# and fuzzes each for FUZZ_SECONDS (default 60) from its seed corpus. Every
# input a target ever failed on belongs in its regressions folder, which runs
# first (and in the unit tests): tests/fuzz/regressions/ for TGA,
# tests/fuzz/png/regressions/, tests/fuzz/jpeg/regressions/ and likewise
# webp/ and heif/.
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

# fuzz NAME CORPUS REGRESSIONS MAX_LEN [libFuzzer options...]
fuzz() {
  local name=$1 corpus=$2 regressions=$3 max_len=$4
  shift 4
  local fuzzer=build-fuzz/tests/fuzz/vitrelle_${name}_fuzzer
  mapfile -t inputs < <(find "$regressions" -type f ! -name README.md | sort)
  if [ ${#inputs[@]} -gt 0 ]; then
    "$fuzzer" "$@" "${inputs[@]}"
  fi
  mkdir -p "$work/$name"
  if ! "$fuzzer" -max_total_time="${FUZZ_SECONDS:-60}" -max_len="$max_len" -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix=build-fuzz/artifacts/"$name"- "$@" "$work/$name" "$corpus"; then
    echo "fuzz: the $name decoder failed on an input in build-fuzz/artifacts/; copy it to $regressions/" >&2
    exit 1
  fi
}

fuzz tga tests/fuzz/corpus tests/fuzz/regressions 8192
# A single allocation above 300 MB means a header was believed too far.
fuzz png tests/fuzz/png/corpus tests/fuzz/png/regressions 16384 -malloc_limit_mb=300
fuzz jpeg tests/fuzz/jpeg/corpus tests/fuzz/jpeg/regressions 16384 -malloc_limit_mb=300
fuzz webp tests/fuzz/webp/corpus tests/fuzz/webp/regressions 16384 -malloc_limit_mb=300
# libheif decodes a picture whole: up to 50 megapixels of RGB and its planes.
fuzz heif tests/fuzz/heif/corpus tests/fuzz/heif/regressions 32768 -malloc_limit_mb=600
