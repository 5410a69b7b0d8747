#!/usr/bin/env bash
# Installs what is needed, builds and runs every test under a virtual X server
# of its own, then (normal build only) the saver under the screen-saver
# daemons and lockers (xscreensaver, mate-screensaver, xsecurelock) and the
# Windows saver under Wine.
# Usage: scripts/test.sh [--sanitize]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/build.sh "$@"

source scripts/preset.sh "$@"

# Leaks inside the GL, GLU, X and freeglut libraries are theirs, not ours.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
# The dynamic TLS blocks of the decoders' libraries (libheif's codecs among
# them) give LeakSanitizer's tracer a range it cannot read, and it crashes at
# exit: it does not follow dynamic TLS (a leak is still found; an object held
# only there would be reported, never missed).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

xvfb-run -a -s "-screen 0 2048x1536x24 -nolisten tcp" \
  ctest --preset "$preset" -j"$(nproc)"

# The saver under the real screen-saver daemon, and its Debian package; then
# the Windows saver under Wine. Once, with the normal build.
if [ "${1:-}" != --sanitize ]; then
  bash scripts/test-daemon.sh build
  bash scripts/test-mate.sh build
  bash scripts/test-xsecurelock.sh build
  bash scripts/test-windows.sh build
fi
