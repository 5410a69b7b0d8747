#!/usr/bin/env bash
# vitrelle under the real X screen-saver daemon, and its Debian package.
# Installs the build into a scratch prefix, runs xscreensaver as an ordinary
# user on an X server of its own with only vitrelle in its list, and checks
# that the daemon starts it from the installed place, that it draws in the
# daemon's window, and that the daemon ends it with SIGTERM, seen in the
# daemon's log as a normal end. Then vitrelle --add-to-xscreensaver: for a
# new user (the daemon's list afterwards holds the system's savers and
# vitrelle, and the running daemon starts the new entry), for a user with a
# file of their own (every other line kept byte for byte), twice (one
# entry), for lists that name vitrelle in the daemon's other forms (left as
# they were; the daemon runs vitrelle for them), and for a list whose names
# follow the daemon's rules (the daemon's list, before and after, agrees
# with what was copied). Then builds the package with cpack and checks what
# it holds, with lintian, hardening-check and desktop-file-validate. Needs no
# display of its own; as root it runs the daemon as the user
# vitrelle-daemon-test, which it creates when missing.
# Usage: scripts/test-daemon.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."

# Nothing here may hang: the whole run has a bound of its own.
source scripts/checks.sh
source scripts/process-checks.sh
source scripts/daemon-steps.sh
daemon_test daemon VITRELLE_DAEMON_TEST_BOUNDED 300 "$0" "$@"

need_built vitrelle vitrelle-screenshot CPackConfig.cmake

# Everything of the run in one scratch folder in $TMPDIR (or /tmp), which
# the daemon's user must be able to enter; it goes at the end, however the
# run ends. The tools' own temporary files go there too (lintian leaves
# some behind).
work=$(mktemp -d -t vitrelle-daemon.XXXXXX)
chmod 755 "$work"
mkdir "$work/tmp"
export TMPDIR=$work/tmp
home=$work/home
prefix=$work/prefix
xvfb_pid=
daemon_pid=
hack_pids=()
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
checks_cleanup=cleanup
mkdir -p "$home"

# The daemon runs no programs as root: run it as an ordinary user. The
# caches of the GL and font libraries go to the scratch home too: Mesa
# would find the real one in the password database.
if [ "$(id -u)" -eq 0 ]; then
  user=vitrelle-daemon-test
  if ! id -u "$user" > /dev/null 2>&1; then
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
  fi
  chown "$user:" "$home"
  as_user() {
    setpriv --reuid="$user" --regid="$(id -g "$user")" --init-groups \
      env -i HOME="$home" XDG_CACHE_HOME="$home/.cache" PATH=/usr/bin:/bin DISPLAY="$display" "$@"
  }
else
  as_user() { env -i HOME="$home" XDG_CACHE_HOME="$home/.cache" PATH=/usr/bin:/bin DISPLAY="$display" "$@"; }
fi


# --- Installed into a prefix of its own -------------------------------------
hack=$prefix/libexec/xscreensaver/vitrelle
status=0
timeout 60 cmake --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 || status=$?
need -o "$work/install.log" "cmake --install (status $status) puts the program where the daemon looks" \
  test "$status" -eq 0 -a -x "$hack" -a -x "$prefix/bin/vitrelle"

# --- An X server of its own, on a free display ------------------------------
start_xvfb

# start_daemon: xscreensaver for the current $home, logging to $home; true
# when it answers. A daemon that has not answered within 30 s (a loaded
# machine) is ended and started once more; what it and the last question
# said then goes to the output.
start_daemon() {
  local attempt end
  log=$home/xscreensaver.log
  for attempt in 1 2; do
    as_user timeout 240 xscreensaver --no-splash --verbose --log "$log" > "$work/daemon.out" 2>&1 &
    daemon_pid=$!
    end=$(($(now_ms) + 30000))
    while [ "$(now_ms)" -lt "$end" ]; do
      as_user timeout 5 xscreensaver-command -version > "$work/command.out" 2>&1 && return 0
      sleep 0.2
    done
    echo "daemon: no answer from xscreensaver (attempt $attempt):"
    sed 's/^/  /' "$work/daemon.out" "$work/command.out" 2> /dev/null | tail -n 20
    stop_daemon
  done
  return 1
}
stop_daemon() {
  as_user timeout 10 xscreensaver-command -exit > /dev/null 2>&1 || true
  wait_gone "$daemon_pid" 10 || kill "$daemon_pid" 2> /dev/null || true
  wait "$daemon_pid" 2> /dev/null || true
  daemon_pid=
}
# new_home NAME: an empty home folder of the daemon's user, made current.
new_home() {
  home=$work/$1
  mkdir -p "$home"
  [ "$(id -u)" -ne 0 ] || chown "$user:" "$home"
}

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
# A list that names vitrelle already, by its path: the command adds nothing.
cp "$home/.xscreensaver" "$work/by-hand"
as_user "$prefix/bin/vitrelle" --add-to-xscreensaver > "$work/add.out" 2>&1 || true
check -o "$work/add.out" "--add-to-xscreensaver leaves a list that names vitrelle already as it was" \
  bash -c 'cmp -s "$1" "$2" && grep -q "already" "$3"' _ "$work/by-hand" "$home/.xscreensaver" "$work/add.out"
ready=
start_daemon && ready=1
check "xscreensaver runs on $display as $(as_user id -un)" test -n "$ready"

started_pattern='forked ".*/vitrelle --root" in pid [0-9]+ on window 0x[0-9a-fA-F]+'
as_user timeout 10 xscreensaver-command -select 1 > /dev/null 2>&1 || true
line=$(wait_for_log "$started_pattern" 20 || true)
pid=$(sed -E 's/.* in pid ([0-9]+) on window.*/\1/' <<< "$line")
window=$(sed -E 's/.* on window (0x[0-9a-fA-F]+).*/\1/' <<< "$line")
if [ -z "$line" ]; then
  fail -o "$log" "xscreensaver-command -select 1 starts vitrelle"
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
  fail -o "$work/bad.txt" "the daemon's log shows no crash:"
else
  pass "the daemon's log shows no crash"
fi
if [ "$failed" -ne 0 ]; then
  echo "--- the daemon's log"
  sed 's/^/  /' "$log" 2> /dev/null || true
fi
stop_daemon

# --- vitrelle --add-to-xscreensaver -----------------------------------------
# programs FILE: the commands of the programs: list in FILE, one a line, from
# the layout the daemon and the command write (one entry a line, ending in
# \n and a backslash): without "-", visual and quoted name, blanks squeezed.
programs() {
  awk '
    !inside && /^[*]?programs:/ { inside = 1; sub(/^[*]?programs:/, "") }
    inside {
      more = /\\$/
      line = $0
      sub(/\\$/, "", line); sub(/[ \t]*$/, "", line); sub(/\\n$/, "", line)
      sub(/^[ \t]*-?[ \t]*/, "", line)
      if (match(line, /^[A-Za-z0-9-]+:[ \t]*/)) line = substr(line, RLENGTH + 1)
      if (match(line, /^"[^"]*"[ \t]*/)) line = substr(line, RLENGTH + 1)
      gsub(/[ \t]+/, " ", line); sub(/ $/, "", line)
      if (line != "") print line
      if (!more) exit
    }' "$1"
}
system_list=$(programs /etc/X11/app-defaults/XScreenSaver)
entry="$prefix/bin/vitrelle --root"  # not on the daemon's PATH: named in full
add() { as_user "$prefix/bin/vitrelle" --add-to-xscreensaver > "$work/add.out" 2>&1; }

# A new user: the daemon runs on the system's list; afterwards its list is
# that list, then vitrelle, and the daemon, still running, starts the entry.
new_home home-new
start_daemon || fail "xscreensaver runs for a user without ~/.xscreensaver"
# The rest of this user's checks read the file the command makes.
if add && [ -f "$home/.xscreensaver" ]; then
  pass "--add-to-xscreensaver makes ~/.xscreensaver for a user without one: $(head -n1 "$work/add.out")"
  list=$(programs "$home/.xscreensaver")
  check "the new list holds the system's $(wc -l <<< "$system_list") savers in order, then vitrelle" \
    test -n "$system_list" -a "$list" = "$system_list"$'\n'"$entry"
  check "the entry is named \"Vitrelle screen saver\"" \
    grep -q -F "\"Vitrelle screen saver\" $entry" "$home/.xscreensaver"
  cp "$home/.xscreensaver" "$work/first"
  add || true
  check -o "$work/add.out" "a second --add-to-xscreensaver changes nothing: one entry" \
    bash -c 'cmp -s "$1" "$2" && [ "$(grep -c -F -- "$3" "$2")" -eq 1 ]' _ "$work/first" "$home/.xscreensaver" "$entry"
  number=$(wc -l <<< "$list")
  sleep 0.5
  as_user timeout 10 xscreensaver-command -select "$number" > /dev/null 2>&1 || true
  line=$(wait_for_log "forked \"$entry\" in pid [0-9]+ on window" 20 || true)
  pid=$(sed -E 's/.* in pid ([0-9]+) on window.*/\1/' <<< "$line")
  if [ -n "$line" ]; then
    hack_pids+=("$pid")
    check "xscreensaver-command -select $number starts the new entry (pid $pid)" \
      test "$(readlink "/proc/$pid/exe" 2> /dev/null)" = "$prefix/bin/vitrelle"
    ends_by_command -deactivate "$pid"
  else
    fail "xscreensaver-command -select $number starts the new entry"
    sed 's/^/  /' "$log" 2> /dev/null | tail -n 20
  fi
else
  fail -o "$work/add.out" "--add-to-xscreensaver makes ~/.xscreensaver for a user without one"
fi
stop_daemon

# A user with a file of their own: every line of it stays, byte for byte;
# the system's savers it does not name come before vitrelle, as the daemon
# adds them itself.
new_home home-own
printf '%s\n' '# My screen saver, set by hand.' 'timeout:	0:05:00' 'lock:		False' '! keep this note' \
  'mode:		random' 'programs:	\' '		maze --root		\n\' '-		rocks --root		\n\' \
  '  GL:		"Planet, slowly"	glplanet --root	\n\' '' 'dpmsEnabled:	True' > "$work/own"
cp "$work/own" "$home/.xscreensaver"
chmod 600 "$home/.xscreensaver"
[ "$(id -u)" -ne 0 ] || chown "$user:" "$home/.xscreensaver"
add || true
list=$(programs "$home/.xscreensaver")
missing=$(grep -v -x -F -e "maze --root" -e "rocks --root" <<< "$system_list")
only_added() {  # only_added OLD NEW: NEW is OLD, byte for byte, with entry lines added
  local changes
  changes=$(diff "$1" "$2" || true)
  [ -n "$changes" ] && ! grep -q '^<' <<< "$changes" && ! grep '^>' <<< "$changes" | grep -q -v -E '\\n\\$'
}
check -o "$work/add.out" "every line of a user's own file stays byte for byte; only entries are added" \
  only_added "$work/own" "$home/.xscreensaver"
check "the user's list, the system's savers it lacked, then vitrelle" \
  test "$list" = "maze --root"$'\n'"rocks --root"$'\n'"glplanet --root"$'\n'"$missing"$'\n'"$entry"
check "the file keeps its mode 600" test "$(stat -c %a "$home/.xscreensaver")" = 600
cp "$home/.xscreensaver" "$work/first"
add || true
check -o "$work/add.out" "run twice on the user's file: one entry" \
  bash -c 'cmp -s "$1" "$2" && [ "$(grep -c -F -- "$3" "$2")" -eq 1 ]' _ "$work/first" "$home/.xscreensaver" "$entry"

# --- Entries as the daemon reads them ---------------------------------------
# forks: the daemon's log lines that start a display mode in its window.
forks() { grep -a -E 'forked ".*" in pid [0-9]+ on window' "$log" 2> /dev/null || true; }
# selected N: "PID COMMAND" of what the running daemon forks for -select N.
selected() {
  local before line
  before=$(forks | wc -l)
  as_user timeout 10 xscreensaver-command -select "$1" > /dev/null 2>&1 || true
  for _ in $(seq 100); do
    line=$(forks | sed -n "$((before + 1))p")
    if [ -n "$line" ]; then
      sed -E 's/.*forked "(.*)" in pid ([0-9]+) on window.*/\2 \1/' <<< "$line"
      return 0
    fi
    sleep 0.1
  done
}
# runs_vitrelle N: -select N starts the installed vitrelle.
runs_vitrelle() {
  local pid
  pid=$(selected "$1" | cut -d' ' -f1)
  [ -n "$pid" ] && [ "$(readlink "/proc/$pid/exe" 2> /dev/null)" = "$prefix/bin/vitrelle" ]
}
# names_vitrelle N: -select N forks what the daemon calls the installed
# vitrelle when it reports the child's end (it cannot start it: the daemon
# splits the command for running at spaces and tabs only).
names_vitrelle() {
  local pid
  pid=$(selected "$1" | cut -d' ' -f1)
  [ -n "$pid" ] && logged "child pid $pid \\($hack\\) " 10
}
settings=$(sed '/^programs:/,$d' "$work/by-hand")
# with_programs FILE ENTRY...: the daemon's settings and a list of ENTRYs.
with_programs() {
  local file=$1
  shift
  { printf '%s\nprograms:\t\\\n' "$settings"; printf '\t\t%s\t\\n\\\n' "$@"; printf '\n'; } > "$file"
  [ "$(id -u)" -ne 0 ] || chown "$user:" "$file"
}

# The forms in which an entry names vitrelle (a quoted name, a visual
# without blanks, a leading "-", \r or \v after the program) or the added
# entry's name, in any case, on another program: the command leaves each
# list as it was and tells which entry it found.
new_home home-forms
forms=("GL:	\"Vitrelle screen saver\"	$hack --root" "-GL:\"My kaleidoscope\"$hack --root"
  "-	$hack\\r--root" "$hack"$'\v'"--root" "\"VITRELLE SCREEN SAVER\"	/opt/elsewhere/kaleido --root")
for form in "${forms[@]}"; do
  with_programs "$home/.xscreensaver" "maze --root" "$form"
  cp "$home/.xscreensaver" "$work/forms"
  add || true
  check -o "$work/add.out" "a list that names vitrelle as $(printf '%q' "$form" | cut -c1-60) is left as it was" \
    bash -c 'cmp -s "$1" "$2" && grep -q "already.*(entry 2)" "$3"' _ "$work/forms" "$home/.xscreensaver" "$work/add.out"
done
# And the daemon takes each form that names the program for vitrelle.
with_programs "$home/.xscreensaver" "maze --root" "${forms[@]:0:4}"
if start_daemon; then
  for number in 2 3; do
    check "the daemon runs vitrelle for the entry $(printf '%q' "${forms[number - 2]}" | cut -c1-60)" \
      runs_vitrelle "$number"
    sleep 0.3
  done
  for number in 4 5; do
    check "the daemon names vitrelle the program of $(printf '%q' "${forms[number - 2]}" | cut -c1-60)" \
      names_vitrelle "$number"
    sleep 0.3
  done
else
  fail "xscreensaver runs on a list of vitrelle's forms"
fi
stop_daemon

# The system's savers that come with vitrelle are those that the daemon
# itself appends, by its names: maze\r names maze, an empty quoted name
# names no saver, "Ant Maze" is antmaze's name in the app-defaults file.
new_home home-names
with_programs "$work/names" '""	attraction --root' 'maze\r --root' '"Ant Maze"	blitspin --root'
cp "$work/names" "$home/.xscreensaver"
add || true
number=$(sed -n -E 's/.*\(entry ([0-9]+) of the list\).*/\1/p' "$work/add.out")
list=$(programs "$home/.xscreensaver")
check -o "$work/add.out" "maze and antmaze are not copied; attraction and blitspin are (entry $number is vitrelle)" \
  test -n "$number" -a "$(grep -c -x -e 'maze --root' -e 'antmaze --root' <<< "$list")" -eq 0 \
  -a "$(grep -c -x -e 'attraction --root' -e 'blitspin --root' <<< "$list")" -eq 4
cp "$home/.xscreensaver" "$work/names-added"
# Before: the daemon's own list is the user's and what it appends, one
# entry short of the new list, so that -select NUMBER wraps to entry 1.
cp "$work/names" "$home/.xscreensaver"
[ "$(id -u)" -ne 0 ] || chown "$user:" "$home/.xscreensaver"
if [ -n "$number" ] && start_daemon; then
  first=$(selected 1 | cut -d' ' -f2-)
  sleep 0.3
  check "before: the daemon lists $((number - 1)) entries, as many as the new list before vitrelle" \
    test -n "$first" -a "$(selected "$number" | cut -d' ' -f2-)" = "$first"
  stop_daemon
  cp "$work/names-added" "$home/.xscreensaver"
  [ "$(id -u)" -ne 0 ] || chown "$user:" "$home/.xscreensaver"
  if start_daemon; then
    check "after: -select $number runs vitrelle" runs_vitrelle "$number"
    sleep 0.3
    check "after: the daemon appends nothing of its own: entry $((number + 1)) is entry 1" \
      test "$(selected $((number + 1)) | cut -d' ' -f2-)" = "$first"
  else
    fail "xscreensaver runs on the list with vitrelle added"
  fi
  stop_daemon
else
  fail "xscreensaver runs on a list named by the daemon's rules"
fi

# --- A bad value in the daemon's entry --------------------------------------
# The daemon starts a saver that ended again and again, the screen black
# meanwhile: a -delay that is not a number is named in one line, and the
# first saver keeps drawing.
new_home home-delay
with_programs "$home/.xscreensaver" "$hack --root --delay abc"
if start_daemon; then
  pid=$(selected 1 | cut -d' ' -f1)
  [ -z "$pid" ] || hack_pids+=("$pid")
  sleep 3
  check -o "$log" "with --delay abc the daemon's first vitrelle (pid ${pid:-none}) still runs 3 s on, started once" \
    bash -c '[ -n "$1" ] && kill -0 "$1" 2> /dev/null && [ "$(grep -a -c -E "forked \".*vitrelle --root --delay abc\"" "$2")" -eq 1 ]' \
    _ "$pid" "$log"
  check -o "$log" "it names the value in one line" \
    logged "vitrelle: --delay abc is not a whole number of microseconds: using the default 10000" 5
  [ -z "$pid" ] || ends_by_command -deactivate "$pid"
else
  fail "xscreensaver runs on a list with vitrelle --root --delay abc"
fi
stop_daemon

# --- The Debian package -----------------------------------------------------
deb=
check -o "$work/cpack.log" "cpack -G DEB builds the package" make_package
contents=$(dpkg-deb -c "$deb" 2> /dev/null | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' || true)
for path in ./usr/bin/vitrelle ./usr/bin/vitrelle-decode './usr/libexec/xscreensaver/vitrelle -> ../../bin/vitrelle' \
  ./usr/share/xscreensaver/config/vitrelle.xml ./usr/share/icons/hicolor/scalable/apps/vitrelle.svg \
  ./usr/share/man/man6/vitrelle.6.gz ./usr/share/man/man6/vitrelle-decode.6.gz ./usr/share/doc/vitrelle/copyright ./usr/share/doc/vitrelle/changelog.gz \
  ./usr/share/applications/vitrelle-settings.desktop ./usr/share/applications/screensavers/vitrelle.desktop; do
  check "the package holds $path" grep -q -x -F -- "$path" <<< "$contents"
done
version=$(sed -n -E 's/^set\(CPACK_PACKAGE_VERSION "([^"]*)"\)/\1/p' "$build/CPackConfig.cmake")
field() { dpkg-deb -f "$deb" "$1" 2> /dev/null || true; }
check "the package is vitrelle $version, section x11, with its dependencies" \
  test "$(field Package)/$(field Version)/$(field Section)" = "vitrelle/$version/x11" -a -n "$(field Depends)"
check "the maintainer field names an address" grep -q -E '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$' <<< "$(field Maintainer)"
unpacked=$work/unpacked
dpkg-deb -x "$deb" "$unpacked" 2> /dev/null || true
check "the manual page and the changelog are compressed with gzip -9n" \
  bash -c 'for f in "$@"; do gzip -t "$f" && [ "$(gzip -9 -n -c < <(gzip -d -c "$f") | cmp - "$f" && echo same)" = same ] || exit 1; done' _ \
  "$unpacked/usr/share/man/man6/vitrelle.6.gz" "$unpacked/usr/share/doc/vitrelle/changelog.gz"
check "the changelog's latest entry is version $version" \
  bash -c '[ "$(gzip -d -c "$1" | head -n1 | cut -d" " -f1,2)" = "vitrelle ($2)" ]' _ \
  "$unpacked/usr/share/doc/vitrelle/changelog.gz" "$version"
check "the packaged vitrelle --version prints vitrelle $version, without a display" \
  test "$(env -u DISPLAY "$unpacked/usr/bin/vitrelle" --version 2> /dev/null)" = "vitrelle $version"
check "the packaged vitrelle --help prints the usage to standard output, status 0" \
  bash -c 'env -u DISPLAY "$1" --help 2> /dev/null | grep -q -- --add-to-xscreensaver' _ "$unpacked/usr/bin/vitrelle"
# The menu entry and mate-screensaver's display-mode entry: valid desktop
# entries (the hints, such as Screensaver not being a main category, which
# the daemon's own entries draw as well, are left out), the display mode
# naming the package's hack link.
check "desktop-file-validate passes both desktop entries" \
  bash -c 'out=$(desktop-file-validate --no-hints "$@" 2>&1) && [ -z "$out" ] || { echo "$out" | sed "s/^/  /"; exit 1; }' _ \
  "$unpacked/usr/share/applications/vitrelle-settings.desktop" "$unpacked/usr/share/applications/screensavers/vitrelle.desktop"
check "the display-mode entry runs /usr/libexec/xscreensaver/vitrelle --root" \
  grep -q -x -F 'Exec=/usr/libexec/xscreensaver/vitrelle --root' "$unpacked/usr/share/applications/screensavers/vitrelle.desktop"
check "a prefix install's display-mode entry names that prefix's hack link" \
  grep -q -x -F "Exec=$prefix/libexec/xscreensaver/vitrelle --root" "$prefix/share/applications/screensavers/vitrelle.desktop"
# Debian 12's C start files carry no control-flow-protection marks, so no
# program linked there has them (the daemon's own neither): that line is
# reported, not required.
if timeout 60 hardening-check --nocfprotection "$unpacked/usr/bin/vitrelle" "$unpacked/usr/bin/vitrelle-decode" \
  > "$work/hardening.txt" 2>&1; then
  pass "hardening-check passes the packaged programs: PIE, stack protector, fortify, RELRO, bind now"
else
  fail "hardening-check on the packaged program"
fi
shown "$work/hardening.txt"
# Plain, then with the info and pedantic tags, which are reported.
lint() {  # lint NAME OPTION...: true without errors and warnings
  local name=$1
  shift
  timeout 120 lintian "$@" "$deb" > "$work/lintian-$name.txt" 2> /dev/null || true
  sed 's/^/  /' "$work/lintian-$name.txt"
  ! grep -q -E '^[EW]: ' "$work/lintian-$name.txt"
}
check "lintian: no error and no warning" lint plain --fail-on error,warning
check "lintian --info --pedantic -I: no error and no warning" lint pedantic --info --pedantic --display-info

echo "daemon: the test took $((($(date +%s%N) - started) / 1000000)) ms"
checks_end
