#!/usr/bin/env bash
# Configures and builds Vitrelle. Usage: scripts/build.sh [--sanitize]
# The normal build goes to build/, the sanitizer build to build-asan/.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
flags=()
if [ "${1:-}" = --sanitize ]; then
  build=build-asan
  flags=(-DVITRELLE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DVITRELLE_BENCH=OFF)
fi
cmake -S . -B "$build" "${flags[@]}"
cmake --build "$build" -j"$(nproc)"
