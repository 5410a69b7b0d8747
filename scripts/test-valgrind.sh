#!/usr/bin/env bash
# Every scope under valgrind's memcheck, briefly: vitrelle-render (20 frames
# at 32x32, the Photos scope with an empty folder and with docs/pictures)
# and the saver itself (vitrelle /s on a small virtual X server for a few
# seconds, ended with SIGTERM). Only the commented suppressions of
# tests/valgrind.supp (faults of Mesa's and the loader's own) are allowed;
# any other error fails the run. Without BUILD_DIR it installs what is
# needed and builds first (scripts/setup.sh, scripts/build.sh).
# Usage: scripts/test-valgrind.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -eq 0 ]; then
  bash scripts/setup.sh
  bash scripts/build.sh
fi

source scripts/checks.sh
checks_begin valgrind

build=$(realpath "${1:-build}")
for f in vitrelle vitrelle-render; do
  [ -x "$build/$f" ] || give_up "$build/$f is missing: build first (scripts/build.sh)"
done
command -v valgrind > /dev/null || give_up "valgrind is missing: run scripts/setup.sh"

work=$(mktemp -d -t vitrelle-valgrind.XXXXXX)
cleanup() { rm -rf "$work"; }
checks_cleanup=cleanup
mkdir "$work/empty" "$work/config"

# llvmpipe's own threads would only slow valgrind down; one thread draws the
# same pictures.
export LP_NUM_THREADS=0
export XDG_CONFIG_HOME=$work/config MESA_SHADER_CACHE_DIR=$work/cache
memcheck=(valgrind --tool=memcheck --leak-check=no --track-origins=no --num-callers=30
          --suppressions="$PWD/tests/valgrind.supp")

# clean LOG: memcheck counted no error that the suppressions leave.
clean() { grep -q 'ERROR SUMMARY: 0 errors' "$1"; }

# render LABEL ARGS...: vitrelle-render under memcheck.
render() {
  local label=$1 log=$work/$1.log
  shift
  mkdir -p "$work/$label"
  timeout 300 xvfb-run -a -s "-screen 0 320x240x24 -nolisten tcp" \
    "${memcheck[@]}" --log-file="$log" "$build/vitrelle-render" --size 32x32 --frames 20 --out "$work/$label" "$@" \
    > "$work/$label.out" 2>&1 || true
  check -o "$log" "vitrelle-render $* is clean under memcheck" clean "$log"
}
render scope0 --scope 0
render scope1 --scope 1
render scope2-empty --scope 2 --photos "$work/empty"
render scope2-pictures --scope 2 --photos "$PWD/docs/pictures"

# saver LABEL ARGS...: vitrelle /s under memcheck for 15 s, then SIGTERM,
# which it must still be running to end by (status 143).
saver() {
  local label=$1 log=$work/$1.log
  shift
  timeout 300 xvfb-run -a -s "-screen 0 320x240x24 -nolisten tcp" bash -c '
    status_file=$1
    shift
    "$@" &
    pid=$!
    sleep 15
    kill -TERM "$pid"
    status=0
    wait "$pid" || status=$?
    echo "$status" > "$status_file"' _ "$work/$label.status" "${memcheck[@]}" --log-file="$log" \
    "$build/vitrelle" /s "$@" > "$work/$label.out" 2>&1 || true
  check -o "$work/$label.out" "vitrelle /s $* runs until SIGTERM ends it" \
    test "$(cat "$work/$label.status" 2> /dev/null)" = 143
  check -o "$log" "vitrelle /s $* is clean under memcheck" clean "$log"
}
saver saver0 --scope 0
saver saver1 --scope 1
saver saver2 --scope 2 --photos "$PWD/docs/pictures"

checks_end
