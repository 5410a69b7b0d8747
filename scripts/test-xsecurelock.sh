#!/usr/bin/env bash
# vitrelle under the real xsecurelock, from its Debian package, the way the
# manual page tells a user to set it up: XSECURELOCK_SAVER=saver_xscreensaver,
# XSECURELOCK_XSCREENSAVER_PATH=/usr/libexec/xscreensaver, and the mode picked
# in ~/.xscreensaver (vitrelle --add-to-xscreensaver, then mode "one" with
# Vitrelle selected). Builds the package with cpack and unpacks it into a
# scratch root; the locker runs in a mount namespace of its own in which
# /usr/libexec/xscreensaver holds only the package's vitrelle. A test user
# with a random password, made here and removed afterwards, locks an X server
# of its own; the test checks that vitrelle draws, that a wrong password
# keeps the screen locked, and that the right one, typed with xdotool (the
# locker checks it through PAM), ends the locker and vitrelle. Needs root.
# Usage: scripts/test-xsecurelock.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."

# Nothing here may hang: the whole run has a bound of its own.
source scripts/checks.sh
source scripts/process-checks.sh
source scripts/daemon-steps.sh
daemon_test xsecurelock VITRELLE_LOCK_TEST_BOUNDED 240 "$0" "$@"

need_built vitrelle-screenshot CPackConfig.cmake
need_tools xsecurelock /usr/libexec/xsecurelock/saver_xscreensaver xdotool xrdb Xvfb unshare useradd chpasswd
[ "$(id -u)" -eq 0 ] || give_up "the test user and the mount namespace need root"

work=$(mktemp -d /tmp/vitrelle-lock.XXXXXX)
chmod 755 "$work"
home=$work/home
root=$work/root
user=vitrelle-lock-$$
xvfb_pid=
lock_pid=
hack_pid=
made_user=

cleanup() {
  set +e
  [ -z "$hack_pid" ] || kill -CONT "$hack_pid" 2> /dev/null
  if [ -n "$lock_pid" ]; then
    kill "$lock_pid" 2> /dev/null
    wait "$lock_pid" 2> /dev/null
  fi
  [ -z "$hack_pid" ] || gone "$hack_pid" || kill -KILL "$hack_pid" 2> /dev/null
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2> /dev/null
    wait "$xvfb_pid" 2> /dev/null
  fi
  # The locker leaves a process-group placeholder behind: every process of
  # this run's user ends before the user goes.
  if [ -n "$made_user" ]; then
    for pid in $(ps -o pid= -u "$user" 2> /dev/null); do kill "$pid" 2> /dev/null; done
    for _ in $(seq 50); do
      [ -z "$(ps -o pid= -u "$user" 2> /dev/null)" ] && break
      sleep 0.1
    done
    userdel "$user" > "$work/userdel.out" 2>&1 || fail -o "$work/userdel.out" "the test user $user is removed"
  fi
  rm -rf "$work"
}
checks_cleanup=cleanup

# as_locker VARIABLE=VALUE... COMMAND...: COMMAND as the test user, in a mount
# namespace whose /usr/libexec/xscreensaver is the scratch hack folder.
as_locker() {
  in_hack_folder setpriv --reuid="$user" --regid="$(id -g "$user")" --init-groups \
    env -i HOME="$home" USER="$user" LOGNAME="$user" PATH=/usr/bin:/bin DISPLAY="$display" "$@"
}

# --- The package, unpacked --------------------------------------------------
unpack_package

# --- A test user with a password of this run's own --------------------------
password=$(head -c 32 /dev/urandom | base64 | tr -d -c 'A-Za-z0-9' | head -c 16)
useradd --no-create-home --home-dir "$home" --shell /bin/sh "$user"
made_user=1
echo "$user:$password" | chpasswd
mkdir "$home"
chown "$user:" "$home"

start_xvfb

# --- The mode picked in ~/.xscreensaver -------------------------------------
# The rest of the run needs the entry: without it, it ends here, with what
# the command said.
status=0
as_locker /usr/libexec/xscreensaver/vitrelle --add-to-xscreensaver > "$work/add.out" 2>&1 || status=$?
count=$(grep -c -E '\\n\\$' "$home/.xscreensaver" 2> /dev/null || true)
need -o "$work/add.out" "vitrelle --add-to-xscreensaver (status $status) adds \"vitrelle --root\" as entry ${count:-0} of the list" \
  grep -q -E '"Vitrelle screen saver"[[:space:]]+vitrelle --root[[:space:]]*\\n\\$' "$home/.xscreensaver"
# What selecting it in xscreensaver-settings writes: one mode, the last entry
# (counted from 0).
sed -i -E "s/^mode:.*/mode:\t\tone/; s/^selected:.*/selected:\t$((count - 1))/" "$home/.xscreensaver"
grep -q '^mode:' "$home/.xscreensaver" || printf 'mode:\t\tone\n' >> "$home/.xscreensaver"
grep -q '^selected:' "$home/.xscreensaver" || printf 'selected:\t%d\n' $((count - 1)) >> "$home/.xscreensaver"
chown "$user:" "$home/.xscreensaver"

saver_env=(XSECURELOCK_SAVER=saver_xscreensaver XSECURELOCK_XSCREENSAVER_PATH=/usr/libexec/xscreensaver)
# The prompt goes back to the saver after 3 s without a key, so that each
# attempt below starts from the saver, whatever the last one left.
lock_env=("${saver_env[@]}" XSECURELOCK_AUTH_TIMEOUT=3)
as_locker "${saver_env[@]}" timeout 30 /usr/libexec/xsecurelock/saver_xscreensaver --list_savers \
  > "$work/listed" 2> "$work/listed.err" || true
check -o "$work/listed" -o "$work/listed.err" \
  "saver_xscreensaver lists entry $((count - 1)): /usr/libexec/xscreensaver/vitrelle --root" \
  grep -q -x -F "$((count - 1))"$'\t'"/usr/libexec/xscreensaver/vitrelle --root" "$work/listed"
as_locker timeout 30 /usr/libexec/xsecurelock/saver_xscreensaver --list_savers > "$work/unlisted" 2> "$work/unlisted.err" || true
check -o "$work/unlisted" -o "$work/unlisted.err" "without XSECURELOCK_XSCREENSAVER_PATH it finds no display mode" \
  test ! -s "$work/unlisted"

# --- Locked, with vitrelle drawing ------------------------------------------
sent=$(now_ms)
as_locker "${lock_env[@]}" timeout 200 xsecurelock > "$work/xsecurelock.log" 2>&1 &
lock_pid=$!
for _ in $(seq 100); do
  hack_pid=$(packaged_vitrelle || true)
  [ -n "$hack_pid" ] && break
  sleep 0.1
done
[ -n "$hack_pid" ] || give_up -o "$work/xsecurelock.log" "xsecurelock starts the packaged vitrelle"
pass "xsecurelock starts the packaged vitrelle (pid $hack_pid) in $(($(now_ms) - sent)) ms"
window=$(tr '\0' '\n' < "/proc/$hack_pid/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p')
check "it runs with XSCREENSAVER_WINDOW set ($window)" test -n "$window"
shot() {  # shot NAME: a screenshot of the screen; prints the lit pixels
  DISPLAY=$display timeout 20 "$build/vitrelle-screenshot" --lit "$work/$1.png" 2>> "$work/shot.err" | awk '{print $1}'
}
sleep 3
lit=$(shot first || true)
sleep 1
more=$(shot second || true)
# The scene starts dim and at random: the brighter of two pictures counts.
[ "${more:-0}" -le "${lit:-0}" ] || lit=$more
check -o "$work/shot.err" "vitrelle draws on the locked screen: ${lit:-no} pixels of 307200 are not black" \
  test "${lit:-0}" -gt 100
check "two screenshots of the locked screen differ" \
  bash -c '[ -s "$1" ] && [ -s "$2" ] && ! cmp -s "$1" "$2"' _ "$work/first.png" "$work/second.png"

# --- A wrong password keeps it locked; the right one unlocks ----------------
type_password() {  # type_password WORD: wakes the prompt, types WORD and Return
  DISPLAY=$display timeout 10 xdotool key space
  sleep 1.5
  DISPLAY=$display timeout 20 xdotool type --delay 40 "$1"
  DISPLAY=$display timeout 10 xdotool key Return
}
type_password "not-$password"
sleep 4
check "a wrong password leaves the screen locked, vitrelle still running" \
  bash -c '! { s1=$(awk "{print \$3}" /proc/$1/stat 2>/dev/null); [ -z "$s1" ] || [ "$s1" = Z ]; } &&
    ! { s2=$(awk "{print \$3}" /proc/$2/stat 2>/dev/null); [ -z "$s2" ] || [ "$s2" = Z ]; }' _ "$lock_pid" "$hack_pid"
sleep 4
sent=$(now_ms)
type_password "$password"
if wait_gone "$lock_pid" 15; then
  status=0
  wait "$lock_pid" || status=$?
  lock_pid=
  check "the right password, typed with xdotool, unlocks: xsecurelock ends with status 0" test "$status" -eq 0
else
  fail "the right password, typed with xdotool, unlocks within 15 s"
fi
if wait_gone "$hack_pid" 5; then
  pass "vitrelle ends with the locker, $(($(now_ms) - sent)) ms after the password was typed"
else
  fail "vitrelle ends with the locker"
fi
if [ "$failed" -ne 0 ]; then
  echo "--- xsecurelock's output"
  shown "$work/xsecurelock.log"
fi

echo "xsecurelock: the test took $((($(date +%s%N) - started) / 1000000)) ms"
checks_end
