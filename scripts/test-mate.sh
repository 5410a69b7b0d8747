#!/usr/bin/env bash
# vitrelle under the real mate-screensaver, from its Debian package.
# Builds the package with cpack and unpacks it into a scratch root. The
# daemon only runs programs from its own hack folders, so it runs in a mount
# namespace of its own in which /usr/libexec/xscreensaver holds only the
# package's vitrelle (nothing changes outside); it finds the package's
# display-mode entry through XDG_DATA_DIRS. On an X server of its own, with a
# private session bus and a dconf database in a scratch home that selects
# Vitrelle, the test activates the daemon and checks that it picks the entry,
# that vitrelle draws in the daemon's window, that it holds still on SIGSTOP
# and draws again on SIGCONT, and that deactivating ends it. As root it runs
# the daemon as the user vitrelle-daemon-test, which it creates when missing.
# Usage: scripts/test-mate.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."

# Nothing here may hang: the whole run has a bound of its own.
source scripts/checks.sh
source scripts/process-checks.sh
source scripts/daemon-steps.sh
daemon_test mate VITRELLE_MATE_TEST_BOUNDED 240 "$0" "$@"

need_built vitrelle-screenshot CPackConfig.cmake
need_tools mate-screensaver mate-screensaver-command dbus-daemon dconf gsettings desktop-file-validate Xvfb unshare
[ "$(id -u)" -eq 0 ] || give_up "the daemon's mount namespace needs root"

work=$(mktemp -d /tmp/vitrelle-mate.XXXXXX)
chmod 755 "$work"
home=$work/home
root=$work/root
mkdir -p "$home"
xvfb_pid=
bus_pid=
daemon_pid=
hack_pid=

user=vitrelle-daemon-test
if ! id -u "$user" > /dev/null 2>&1; then
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
fi
chown "$user:" "$home"
mkdir -m 700 "$home/run" "$home/.config"
chown "$user:" "$home/run" "$home/.config"
# as_user COMMAND...: COMMAND as the daemon's user, in the session's
# environment (the display, the bus, the scratch home and data folders).
as_user() {
  setpriv --reuid="$user" --regid="$(id -g "$user")" --init-groups \
    env -i HOME="$home" PATH=/usr/bin:/bin DISPLAY="$display" NO_AT_BRIDGE=1 \
    XDG_CURRENT_DESKTOP=MATE XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run" \
    XDG_DATA_DIRS="$root/usr/share:/usr/share" DBUS_SESSION_BUS_ADDRESS="$bus" "$@"
}

command_() { as_user timeout 10 mate-screensaver-command "$@" > /dev/null 2>&1; }

cleanup() {
  set +e
  [ -z "$hack_pid" ] || kill -CONT "$hack_pid" 2> /dev/null
  if [ -n "$daemon_pid" ]; then
    command_ --exit
    wait_gone "$daemon_pid" 5 || kill "$daemon_pid" 2> /dev/null
    wait "$daemon_pid" 2> /dev/null
  fi
  [ -z "$hack_pid" ] || gone "$hack_pid" || kill -KILL "$hack_pid" 2> /dev/null
  [ -z "$bus_pid" ] || kill "$bus_pid" 2> /dev/null
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2> /dev/null
    wait "$xvfb_pid" 2> /dev/null
  fi
  rm -rf "$work"
}
checks_cleanup=cleanup

# --- The package, unpacked --------------------------------------------------
unpack_package
entry=$root/usr/share/applications/screensavers/vitrelle.desktop
value() { sed -n "s/^$1=//p" "$entry" 2> /dev/null; }
check "the package holds the display-mode entry /usr/share/applications/screensavers/vitrelle.desktop" test -f "$entry"
check "the entry runs /usr/libexec/xscreensaver/vitrelle --root, in the Screensaver category, for MATE" \
  test "$(value Exec)|$(value TryExec)|$(value Categories)|$(value OnlyShowIn)" = \
  "/usr/libexec/xscreensaver/vitrelle --root|/usr/libexec/xscreensaver/vitrelle|Screensaver;|MATE;"
check "the package's hack link points at its program" \
  test "$(readlink "$root/usr/libexec/xscreensaver/vitrelle")" = ../../bin/vitrelle

# --- An X server, a session bus and the daemon's settings -------------------
start_xvfb

# A bus of the session's own, in the scratch home, that starts no services:
# the settings are read from the dconf file below, not through dconf's.
cat > "$work/bus.conf" << EOF
<busconfig>
  <type>session</type>
  <listen>unix:dir=$home/run</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
bus=
bus=$(as_user timeout 5 dbus-daemon --config-file="$work/bus.conf" --fork --print-address=1 --print-pid=3 \
  3> "$work/bus.pid" 2> "$work/bus.err" | head -n1 || true)
bus_pid=$(head -n1 "$work/bus.pid" 2> /dev/null || true)
need -o "$work/bus.err" "a private session bus starts" test -n "$bus" -a -n "$bus_pid"

# The daemon's settings, as mate-screensaver-preferences writes them when
# the user picks Vitrelle: one theme, no locking, no idle start.
mkdir "$work/settings"
cat > "$work/settings/screensaver" << 'EOF'
[org/mate/screensaver]
mode='single'
themes=['screensavers-vitrelle']
lock-enabled=false
idle-activation-enabled=false
EOF
as_user mkdir -p "$home/.config/dconf"
dconf compile "$work/user.db" "$work/settings"
install -o "$user" -m 644 "$work/user.db" "$home/.config/dconf/user"
as_user timeout 10 gsettings get org.mate.screensaver themes > "$work/themes" 2>&1 || true
check -o "$work/themes" "gsettings reads the theme from the scratch home" \
  test "$(cat "$work/themes")" = "['screensavers-vitrelle']"

# --- The daemon -------------------------------------------------------------
log=$home/mate-screensaver.log
in_hack_folder setpriv --reuid="$user" --regid="$(id -g "$user")" --init-groups \
  env -i HOME="$home" PATH=/usr/bin:/bin DISPLAY="$display" NO_AT_BRIDGE=1 \
  XDG_CURRENT_DESKTOP=MATE XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run" \
  XDG_DATA_DIRS="$root/usr/share:/usr/share" DBUS_SESSION_BUS_ADDRESS="$bus" \
  timeout 200 mate-screensaver --no-daemon --debug > "$log" 2>&1 &
daemon_pid=$!
ready=
for _ in $(seq 100); do
  command_ --query && ready=1 && break
  sleep 0.2
done
[ -n "$ready" ] || give_up -o "$log" "mate-screensaver answers on the session bus"
pass "mate-screensaver runs on $display as $user"

sent=$(now_ms)
command_ --activate || true
check "mate-screensaver-command --activate: the daemon takes Vitrelle's entry" \
  logged "Setting command for job: '/usr/libexec/xscreensaver/vitrelle --root'" 10
for _ in $(seq 100); do
  hack_pid=$(packaged_vitrelle || true)
  [ -n "$hack_pid" ] && break
  sleep 0.1
done
if [ -z "$hack_pid" ]; then
  fail -o "$log" "the daemon starts the packaged vitrelle"
else
  pass "the daemon starts the packaged vitrelle (pid $hack_pid) in $(($(now_ms) - sent)) ms"
  window=$(tr '\0' '\n' < "/proc/$hack_pid/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p')
  check "it runs with XSCREENSAVER_WINDOW set ($window)" test -n "$window"
fi

# --- It draws in the daemon's window, holds on SIGSTOP, resumes on SIGCONT --
shot() {  # shot NAME: a screenshot of the daemon's window; prints the lit pixels
  DISPLAY=$display timeout 20 "$build/vitrelle-screenshot" --window "$window" --lit "$work/$1.png" 2>> "$work/shot.err" |
    awk '{print $1}'
}
if [ -n "$hack_pid" ] && [ -n "$window" ]; then
  sleep 2
  lit=$(shot first || true)
  sleep 1
  more=$(shot second || true)
  # The scene starts dim and at random: the brighter of two pictures counts.
  [ "${more:-0}" -le "${lit:-0}" ] || lit=$more
  check -o "$work/shot.err" "vitrelle draws in the daemon's window: ${lit:-no} pixels of 307200 are not black" \
    test "${lit:-0}" -gt 100
  check "two screenshots of the daemon's window differ" \
    bash -c '[ -s "$1" ] && [ -s "$2" ] && ! cmp -s "$1" "$2"' _ "$work/first.png" "$work/second.png"
  kill -STOP "$hack_pid"
  sleep 0.5
  shot stopped-1 > /dev/null || true
  sleep 1
  shot stopped-2 > /dev/null || true
  check "after SIGSTOP the picture holds still" cmp -s "$work/stopped-1.png" "$work/stopped-2.png"
  kill -CONT "$hack_pid"
  sleep 1
  shot resumed-1 > /dev/null || true
  sleep 1
  shot resumed-2 > /dev/null || true
  check "after SIGCONT it draws again" \
    bash -c '[ -s "$1" ] && [ -s "$2" ] && ! cmp -s "$1" "$2"' _ "$work/resumed-1.png" "$work/resumed-2.png"
  if [ -n "${VITRELLE_MATE_SHOT:-}" ]; then cp "$work/first.png" "$VITRELLE_MATE_SHOT"; fi
fi

# --- Deactivating ends it -----------------------------------------------------
if [ -n "$hack_pid" ]; then
  sent=$(now_ms)
  command_ --deactivate || true
  if wait_gone "$hack_pid" 5; then
    pass "mate-screensaver-command --deactivate ends vitrelle in $(($(now_ms) - sent)) ms"
  else
    fail "mate-screensaver-command --deactivate ends vitrelle within 5 s"
  fi
  check "the daemon logs that it stopped the job" logged "stopping job" 5
fi
if grep -E -i 'crash|segfault|core dumped|critical|vitrelle: ' "$log" > "$work/bad.txt"; then
  fail -o "$work/bad.txt" "the daemon's log shows no crash and no message from vitrelle:"
else
  pass "the daemon's log shows no crash and no message from vitrelle"
fi
sent=$(now_ms)
command_ --exit || true
if wait_gone "$daemon_pid" 10; then
  pass "mate-screensaver-command --exit ends the daemon in $(($(now_ms) - sent)) ms"
  wait "$daemon_pid" 2> /dev/null || true
  daemon_pid=
else
  fail "mate-screensaver-command --exit ends the daemon"
fi
if [ "$failed" -ne 0 ]; then
  echo "--- the daemon's log"
  grep -v -E 'update_geometry|move_resize' "$log" | sed 's/^/  /' | tail -n 60
fi

echo "mate: the test took $((($(date +%s%N) - started) / 1000000)) ms"
checks_end
