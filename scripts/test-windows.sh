#!/usr/bin/env bash
# Builds vitrelle.scr with its test helpers (scripts/build-windows.sh) and
# runs the Wine tests on a virtual X server of their own, whose screen is
# kept in a file for the screenshots. Prints how long the stage took.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)

bash scripts/build-windows.sh
g++ -O2 -Wall -Wextra -o build-win/picture_check tests/wine/picture_check.cpp

fbdir=$(mktemp -d)
trap 'rm -rf "$fbdir"' EXIT
status=0
timeout 1500 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -fbdir $fbdir" \
  bash tests/wine/saver_tests.sh "$PWD/build-win" "$fbdir" "$PWD/build-win/picture_check" || status=$?
echo "Windows stage: $(( $(date +%s) - started )) s"
exit $status
