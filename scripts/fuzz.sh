#!/usr/bin/env bash
# Builds the picture decoders' libFuzzer targets (TGA, PNG, JPEG) with clang
# and fuzzes each for FUZZ_SECONDS (default 60) from its seed corpus. Every
# input a target ever failed on belongs in its regressions folder, which runs
# first (and in the unit tests): tests/fuzz/regressions/ for TGA,
# tests/fuzz/png/regressions/ and tests/fuzz/jpeg/regressions/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset fuzz
cmake --build --preset fuzz -j"$(nproc)"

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
