#!/usr/bin/env bash
# Builds vitrelle.scr with its test helpers (scripts/build-windows.sh), and
# in the Linux build the native ones: the screenshot check, the settings-file
# tool and the keeper of the X connection. Runs the Wine tests on a virtual X
# server of their own, whose screen is kept in a file for the screenshots.
# Prints how long the stage took; its last line counts the stage's steps
# (the builds and the Wine tests, whose own summary comes before it).
# Usage: scripts/test-windows.sh [LINUX_BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/checks.sh
checks_begin windows
started=$(date +%s)
linux=${1:-build}

# The builds print as they go: a failure's cause is in the lines above it.
need "scripts/build-windows.sh builds build-win/vitrelle.scr" bash scripts/build-windows.sh
helpers() {
  { [ -f "$linux/CMakeCache.txt" ] || cmake -S . -B "$linux"; } &&
    cmake --build "$linux" --target vitrelle_picture_check vitrelle_regfile_tool vitrelle_display_keeper -j"$(nproc)"
}
need "the Linux helpers of the Wine tests build in $linux" helpers

fbdir=$(mktemp -d)
cleanup() { rm -rf "$fbdir"; }
checks_cleanup=cleanup
status=0
timeout 1500 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -fbdir $fbdir" \
  bash tests/wine/saver_tests.sh "$PWD/build-win" "$fbdir" "$(realpath "$linux")/tests" || status=$?
check "the Wine tests pass (status $status; their lines above)" test "$status" -eq 0
echo "windows: the stage took $(( $(date +%s) - started )) s"
checks_end
