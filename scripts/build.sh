#!/usr/bin/env bash
# Configures and builds Vitrelle. Usage: scripts/build.sh [--sanitize]
# The normal build goes to build/, the sanitizer build to build-asan/.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/build-folder.sh "$@"
cmake -S . -B "$build" "${build_flags[@]}"
cmake --build "$build" -j"$(nproc)"
