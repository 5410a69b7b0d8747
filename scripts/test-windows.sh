#!/usr/bin/env bash
# Builds vitrelle.scr with its test helpers (scripts/build-windows.sh, and
# two native ones: the screenshot checker and the settings-file tool) and
# runs the Wine tests on a virtual X server of their own, whose screen is
# kept in a file for the screenshots. Prints how long the stage took.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)

bash scripts/build-windows.sh
g++ -O2 -Wall -Wextra -o build-win/picture_check tests/wine/picture_check.cpp
# The Linux settings store, for the round trip with Wine's regedit.
g++ -std=c++17 -O2 -Wall -Wextra -I. -o build-win/regfile_tool tests/wine/regfile_tool.cpp \
  platform/registry_file.cpp platform/atomic_file.cpp platform/home_folder.cpp platform/registry_text.cpp \
  platform/file_input.cpp platform/posix_file_input.cpp shell/saver_settings.cpp

fbdir=$(mktemp -d)
trap 'rm -rf "$fbdir"' EXIT
status=0
timeout 1500 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -fbdir $fbdir" \
  bash tests/wine/saver_tests.sh "$PWD/build-win" "$fbdir" "$PWD/build-win/picture_check" || status=$?
echo "Windows stage: $(( $(date +%s) - started )) s"
exit $status
