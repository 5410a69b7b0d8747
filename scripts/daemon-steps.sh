# Steps that the tests under the real screen-saver daemons share
# (scripts/test-daemon.sh, test-mate.sh, test-xsecurelock.sh), sourced by
# them after scripts/checks.sh and scripts/process-checks.sh:
#   daemon_test NAME VARIABLE SECONDS "$0" "$@"
#                          the script again under its bound (bounded), its
#                          checks begun (checks_begin NAME); sets build (the
#                          first argument, else build/) and started
#   need_built FILE...     gives up unless $build holds each file
#   need_tools TOOL...     gives up unless each tool is installed
#   make_package           the Debian package, built with cpack into
#                          $work/package (its log: $work/cpack.log); sets deb
#   unpack_package         makes the package, gives up if that fails, and
#                          unpacks it into $root; $work/hacks then holds only
#                          the package's vitrelle
#   in_hack_folder COMMAND...
#                          COMMAND in a mount namespace of its own whose
#                          /usr/libexec/xscreensaver is $work/hacks (the
#                          daemons run programs from there only)
#   start_xvfb             an X server of the run's own, on a free display:
#                          sets xvfb_pid and display
daemon_test() {
  local name=$1 variable=$2 seconds=$3
  shift 3
  bounded "$variable" "$seconds" "$@"
  checks_begin "$name"
  build=$(realpath "${2:-build}")
  started=$(date +%s%N)
}
need_built() {
  local f
  for f in "$@"; do
    [ -e "$build/$f" ] || give_up "$build/$f is missing: build first (scripts/build.sh)"
  done
}
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" > /dev/null || give_up "$tool is missing: run scripts/setup.sh"
  done
}
make_package() {
  timeout 120 cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" > "$work/cpack.log" 2>&1 || return 1
  deb=$(ls "$work"/package/vitrelle_*.deb 2> /dev/null | head -n1 || true)
  [ -n "$deb" ]
}
unpack_package() {
  need -o "$work/cpack.log" "cpack -G DEB builds the package" make_package
  dpkg-deb -x "$deb" "$root"
  mkdir "$work/hacks"
  ln -s "$root/usr/bin/vitrelle" "$work/hacks/vitrelle"
}
in_hack_folder() {
  unshare --mount --propagation private sh -c \
    'mount --bind "$1" /usr/libexec/xscreensaver && shift && exec "$@"' _ "$work/hacks" "$@"
}
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  display=:$(head -n1 "$work/display" 2> /dev/null || true)
  [ "$display" != : ] || give_up -o "$work/xvfb.log" "Xvfb starts"
}
