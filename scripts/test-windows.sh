#!/usr/bin/env bash
# Builds vitrelle.scr with its test helpers (scripts/build-windows.sh), and
# in the Linux build the native ones: the screenshot check, the settings-file
# tool and the keeper of the X connection. Runs the Wine tests on a virtual X
# server of their own, whose screen is kept in a file for the screenshots.
# Prints how long the stage took.
# Usage: scripts/test-windows.sh [LINUX_BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)
linux=${1:-build}

bash scripts/build-windows.sh
[ -f "$linux/CMakeCache.txt" ] || cmake -S . -B "$linux"
cmake --build "$linux" --target vitrelle_picture_check vitrelle_regfile_tool vitrelle_display_keeper -j"$(nproc)"

fbdir=$(mktemp -d)
trap 'rm -rf "$fbdir"' EXIT
status=0
timeout 1500 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -fbdir $fbdir" \
  bash tests/wine/saver_tests.sh "$PWD/build-win" "$fbdir" "$(realpath "$linux")/tests" || status=$?
echo "Windows stage: $(( $(date +%s) - started )) s"
exit $status
