#!/usr/bin/env bash
# Configures and builds Vitrelle with a preset of CMakePresets.json.
# Usage: scripts/build.sh [--sanitize]
# The normal build goes to build/ (preset "default"), the sanitizer build to
# build-asan/ (preset "sanitize").
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/preset.sh "$@"
cmake --preset "$preset"
cmake --build --preset "$preset" -j"$(nproc)"
