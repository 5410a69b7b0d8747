#!/usr/bin/env bash
# vitrelle under the real X screen-saver daemon, and its Debian package.
# Installs the build into a scratch prefix, runs xscreensaver as an ordinary
# user on an X server of its own with only vitrelle in its list, and checks
# that the daemon starts it from the installed place, that it draws in the
# daemon's window, and that the daemon ends it with SIGTERM, seen in the
# daemon's log as a normal end. Then builds the package with cpack and checks
# what it holds. Needs no display of its own; as root it runs the daemon as
# the user vitrelle-daemon-test, which it creates when missing.
# Usage: scripts/test-daemon.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."

# Nothing here may hang: the whole run has a bound of its own.
if [ -z "${VITRELLE_DAEMON_TEST_BOUNDED:-}" ]; then
  export VITRELLE_DAEMON_TEST_BOUNDED=1
  exec timeout -k 10 300 bash "$0" "$@"
fi

build=$(realpath "${1:-build}")
started=$(date +%s%N)
passed=0
failed=0
pass() { echo "PASS: $*"; passed=$((passed + 1)); }
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }

for f in "$build/vitrelle" "$build/vitrelle-screenshot" "$build/CPackConfig.cmake"; do
  if [ ! -e "$f" ]; then
    echo "FAIL: $f is missing: build first (scripts/build.sh)"
    echo "daemon: 0 passed, 1 failed"
    exit 1
  fi
done

work=$(mktemp -d /tmp/vitrelle-daemon.XXXXXX)
chmod 755 "$work"
home=$work/home
prefix=$work/prefix
mkdir -p "$home"
xvfb_pid=
daemon_pid=
hack_pids=()

# The daemon runs no programs as root: run it as an ordinary user.
if [ "$(id -u)" -eq 0 ]; then
  user=vitrelle-daemon-test
  if ! id -u "$user" > /dev/null 2>&1; then
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
  fi
  chown "$user:" "$home"
  as_user() {
    setpriv --reuid="$user" --regid="$(id -g "$user")" --init-groups \
      env -i HOME="$home" PATH=/usr/bin:/bin DISPLAY="$display" "$@"
  }
else
  as_user() { env -i HOME="$home" PATH=/usr/bin:/bin DISPLAY="$display" "$@"; }
fi

gone() {  # the process has ended (reaped, or a zombie nobody reaps yet)
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2> /dev/null || true)
  [ -z "$state" ] || [ "$state" = Z ]
}
wait_gone() {  # wait_gone PID SECONDS: true when it ended in time
  local end=$(($(now_ms) + $2 * 1000))
  while ! gone "$1"; do
    [ "$(now_ms)" -lt "$end" ] || return 1
    sleep 0.02
  done
}
logged() { wait_for_log "$@" > /dev/null; }
wait_for_log() {  # wait_for_log PATTERN SECONDS: prints the first match
  local end=$(($(now_ms) + $2 * 1000)) line
  while :; do
    line=$(grep -E -m1 -- "$1" "$log" 2> /dev/null || true)
    if [ -n "$line" ]; then
      echo "$line"
      return 0
    fi
    [ "$(now_ms)" -lt "$end" ] || return 1
    sleep 0.1
  done
}

cleanup() {
  set +e
  if [ -n "$daemon_pid" ]; then
    as_user timeout 5 xscreensaver-command -exit > /dev/null 2>&1
    kill "$daemon_pid" 2> /dev/null
    wait "$daemon_pid" 2> /dev/null
  fi
  for pid in "${hack_pids[@]}"; do
    gone "$pid" || kill -KILL "$pid" 2> /dev/null
  done
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2> /dev/null
    wait "$xvfb_pid" 2> /dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# --- Installed into a prefix of its own -------------------------------------
timeout 60 cmake --install "$build" --prefix "$prefix" > "$work/install.log"
hack=$prefix/libexec/xscreensaver/vitrelle
check "cmake --install puts the program where the daemon looks" test -x "$hack" -a -x "$prefix/bin/vitrelle"

# --- An X server of its own, on a free display ------------------------------
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
display=:$(head -n1 "$work/display" 2> /dev/null || true)
if [ "$display" = : ]; then
  fail "Xvfb did not start"
  echo "daemon: $passed passed, $failed failed"
  exit 1
fi

# --- The daemon, with only vitrelle, no fading, no locking ------------------
cat > "$home/.xscreensaver" << EOF
mode:		one
selected:	0
timeout:	0:30:00
cycle:		0:00:00
lock:		False
lockTimeout:	0:00:00
fade:		False
unfade:		False
splash:		False
dpmsEnabled:	False
grabDesktopImages: False
programs:	GL: $hack --root \\n\\

EOF
[ "$(id -u)" -ne 0 ] || chown "$user:" "$home/.xscreensaver"
log=$home/xscreensaver.log
as_user timeout 240 xscreensaver --no-splash --verbose --log "$log" > "$work/daemon.out" 2>&1 &
daemon_pid=$!
ready=
for _ in $(seq 100); do
  if as_user timeout 5 xscreensaver-command -version > /dev/null 2>&1; then
    ready=1
    break
  fi
  sleep 0.2
done
check "xscreensaver runs on $display as $(as_user id -un)" test -n "$ready"

started_pattern='forked ".*/vitrelle --root" in pid [0-9]+ on window 0x[0-9a-fA-F]+'
as_user timeout 10 xscreensaver-command -select 1 > /dev/null 2>&1 || true
line=$(wait_for_log "$started_pattern" 20 || true)
pid=$(sed -E 's/.* in pid ([0-9]+) on window.*/\1/' <<< "$line")
window=$(sed -E 's/.* on window (0x[0-9a-fA-F]+).*/\1/' <<< "$line")
if [ -z "$line" ]; then
  fail "xscreensaver-command -select 1 starts vitrelle"
else
  hack_pids+=("$pid")
  check "xscreensaver-command -select 1 starts vitrelle from the installed place" \
    test "$(readlink "/proc/$pid/exe" 2> /dev/null)" = "$prefix/bin/vitrelle"
fi

# --- It draws in the daemon's window ----------------------------------------
if [ -n "$line" ]; then
  sleep 1.5
  DISPLAY=$display timeout 20 "$build/vitrelle-screenshot" --window "$window" "$work/first.png" || true
  sleep 1
  DISPLAY=$display timeout 20 "$build/vitrelle-screenshot" --window "$window" "$work/second.png" || true
  check "two screenshots of the daemon's window $window differ" \
    bash -c '[ -s "$1" ] && [ -s "$2" ] && ! cmp -s "$1" "$2"' _ "$work/first.png" "$work/second.png"
fi

# ends_by_command COMMAND PID: sends the daemon COMMAND and checks that the
# hack PID is gone within five seconds, telling how long it took.
ends_by_command() {
  local sent
  sent=$(now_ms)
  as_user timeout 10 xscreensaver-command "$1" > /dev/null 2>&1 || true
  if wait_gone "$2" 5; then
    pass "$1 ends vitrelle (pid $2) in $(($(now_ms) - sent)) ms"
  else
    fail "$1 ends vitrelle (pid $2)"
  fi
}

# --- The daemon ends it with SIGTERM ----------------------------------------
# -cycle ends this one and starts the next (vitrelle again): the daemon
# waits for it and logs how it ended.
if [ -n "$line" ]; then
  ends_by_command -cycle "$pid"
  check "the daemon logs its end as a normal one, by SIGTERM" \
    logged "child pid $pid \\(.*vitrelle\\) exited normally with SIGTERM" 15
  next=
  for _ in $(seq 200); do
    next=$(grep -E -- "$started_pattern" "$log" | grep -v " pid $pid on" | tail -n1 |
      sed -E 's/.* in pid ([0-9]+) on window.*/\1/' || true)
    [ -n "$next" ] && break
    sleep 0.1
  done
  if [ -z "$next" ]; then
    fail "-cycle starts vitrelle again"
  else
    hack_pids+=("$next")
    sleep 0.5
    ends_by_command -deactivate "$next"
    check "the daemon ended it with SIGTERM" logged "killing pid $next \\(.*vitrelle\\)" 10
  fi
fi
if grep -E -i 'crash|unexpectedly terminated|exited abnormally|stopped with|core dumped' "$log" > "$work/bad.txt"; then
  fail "the daemon's log shows no crash:"
  sed 's/^/  /' "$work/bad.txt"
else
  pass "the daemon's log shows no crash"
fi
if [ "$failed" -ne 0 ]; then
  echo "--- the daemon's log"
  sed 's/^/  /' "$log" 2> /dev/null || true
fi

# --- The Debian package -----------------------------------------------------
if timeout 120 cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" > "$work/cpack.log" 2>&1; then
  pass "cpack -G DEB builds the package"
else
  fail "cpack -G DEB builds the package"
  sed 's/^/  /' "$work/cpack.log"
fi
deb=$(ls "$work"/package/vitrelle_*.deb 2> /dev/null | head -n1 || true)
contents=$(dpkg-deb -c "$deb" 2> /dev/null | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' || true)
for path in ./usr/bin/vitrelle './usr/libexec/xscreensaver/vitrelle -> ../../bin/vitrelle' \
  ./usr/share/xscreensaver/config/vitrelle.xml ./usr/share/icons/hicolor/scalable/apps/vitrelle.svg \
  ./usr/share/man/man6/vitrelle.6; do
  check "the package holds $path" grep -q -x -F -- "$path" <<< "$contents"
done
version=$(sed -n -E 's/^set\(CPACK_PACKAGE_VERSION "([^"]*)"\)/\1/p' "$build/CPackConfig.cmake")
field() { dpkg-deb -f "$deb" "$1" 2> /dev/null || true; }
check "the package is vitrelle $version, section x11, with its dependencies" \
  test "$(field Package)/$(field Version)/$(field Section)" = "vitrelle/$version/x11" -a -n "$(field Depends)"

echo "daemon: the test took $((($(date +%s%N) - started) / 1000000)) ms"
echo "daemon: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
