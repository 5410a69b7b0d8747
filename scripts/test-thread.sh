#!/usr/bin/env bash
# The picture worker's tests built with ThreadSanitizer (preset thread, in
# build-tsan/), thirty times over: the worker and its folder search, the
# decoder program it runs, the feed and the slots the frame loop fills from
# it. Any report fails the run.
# Usage: scripts/test-thread.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset thread
cmake --build --preset thread -j"$(nproc)" --target vitrelle_tests

# Races inside system libraries that are not the saver's: tests/tsan.supp.
export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
  build-tsan/tests/vitrelle_tests --gtest_filter='PictureFeed*:PictureSearch*:DecoderProcess*:PhotoSlots*' --gtest_repeat=30 --gtest_brief=1
