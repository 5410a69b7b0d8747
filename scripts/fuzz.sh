#!/usr/bin/env bash
# Builds the TGA loader's libFuzzer target with clang and fuzzes it for
# FUZZ_SECONDS (default 60) from the seed corpus. Every input it ever found
# belongs in tests/fuzz/regressions/, which runs first (and in the unit tests).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DVITRELLE_FUZZ=ON -DVITRELLE_TESTS=OFF -DVITRELLE_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz --target vitrelle_tga_fuzzer -j"$(nproc)"

fuzzer=build-fuzz/tests/fuzz/vitrelle_tga_fuzzer
mapfile -t regressions < <(find tests/fuzz/regressions -type f ! -name README.md | sort)
if [ ${#regressions[@]} -gt 0 ]; then
  "$fuzzer" "${regressions[@]}"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p build-fuzz/artifacts
if ! "$fuzzer" -max_total_time="${FUZZ_SECONDS:-60}" -max_len=8192 -rss_limit_mb=2048 -print_final_stats=1 \
     -artifact_prefix=build-fuzz/artifacts/ "$work" tests/fuzz/corpus; then
  echo "fuzz: the TGA loader failed on an input in build-fuzz/artifacts/; copy it to tests/fuzz/regressions/" >&2
  exit 1
fi
