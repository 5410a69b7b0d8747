#!/usr/bin/env bash
# vitrelle.scr under Wine, on the X display in $DISPLAY (a virtual X server
# that keeps its screen in $VITRELLE_FBDIR/Xvfb_screen0), in a throw-away
# Wine prefix. Prints one PASS or FAIL line per check and, however it ends,
# the summary line "Wine tests: P passed, F failed"; exits 1 if any failed.
#
#   saver_tests.sh BUILD_DIR FBDIR LINUX_TESTS_DIR
# BUILD_DIR is the Windows build; LINUX_TESTS_DIR holds the Linux build's
# vitrelle_picture_check, vitrelle_regfile_tool and vitrelle_display_keeper
# (tests/CMakeLists.txt).
set -uo pipefail

build=$1
fbdir=$2
picture_check=$3/vitrelle_picture_check
regfile=$3/vitrelle_regfile_tool
screen=$fbdir/Xvfb_screen0

# shellcheck source-path=SCRIPTDIR source=../../scripts/checks.sh
source "$(dirname "$0")/../../scripts/checks.sh"
checks_begin "Wine tests"

# One connection open while the script runs: between two Wine programs the
# X server may have no client left, and a server that resets then forgets
# the pointer position that the next check starts from (and turns away the
# xdotool call that comes meanwhile).
"$3/vitrelle_display_keeper" >/dev/null || give_up "vitrelle_display_keeper holds a connection to $DISPLAY"

export WINEDEBUG=-all
# No menu entries or file associations in the user's home for what the
# prefix installs.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
WINEPREFIX=$(mktemp -d -t vitrelle-wine.XXXXXX)
export WINEPREFIX
# The caches of Wine and of the GL library below it (Mesa finds the home in
# the password database, not in $HOME) go with the prefix.
export XDG_CACHE_HOME=$WINEPREFIX/cache MESA_SHADER_CACHE_DIR=$WINEPREFIX/cache
wine=wine
command -v wine >/dev/null 2>&1 || wine=/usr/lib/wine/wine64

# The prefix goes, and so does the Wine server's folder for its socket,
# which Debian's Wine makes in $TMPDIR (or /tmp) and names in the prefix's
# file "wineserver".
Cleanup() {
  local server
  [ -n "${saverPid:-}" ] && kill "$saverPid" 2>/dev/null
  [ -n "${hostPid:-}" ] && kill "$hostPid" 2>/dev/null
  timeout 30 wineserver -k >/dev/null 2>&1
  server=$(cat "$WINEPREFIX/wineserver" 2>/dev/null)
  if [[ $server == wine-?* && $server != */* ]]; then rm -rf "${TMPDIR:-/tmp}/$server"; fi
  rm -rf "$WINEPREFIX"
}
checks_cleanup=Cleanup

drive=$WINEPREFIX/drive_c
testDir=$drive/vitrelle-test  # C:\vitrelle-test: the test library's answer and log
Wine() { timeout "${WINE_TIMEOUT:-30}" "$wine" "$@"; }
Tool() { Wine 'C:\vitrelle\wintool.exe' "$@" 2>/dev/null | tr -d '\r'; }
Reg() { Wine reg "$@" >/dev/null 2>&1; }
RegQuery() { Wine reg query "$@" 2>/dev/null | tr -d '\r'; }
ResetRegistry() {
  Reg delete 'HKCU\Software\Ostrel' /f
  Reg delete 'HKCU\Software\Microsoft\Windows\CurrentVersion\Screen Savers' /f
  Reg delete 'HKCU\Software\Wine\AppDefaults\vitrelle.scr' /f
}
Dword() { Reg add "$1" /v "$2" /t REG_DWORD /d "$3" /f; }

# Starts the saver in the background: Saver ARGS... (cwd: $saverCwd or C:\vitrelle).
Saver() {
  rm -f "$testDir/saver.rc"
  (
    cd "${saverCwd:-$drive/vitrelle}" || exit 1
    WINE_TIMEOUT=120 Wine 'C:\vitrelle\vitrelle.scr' "$@" >/dev/null 2>&1
    echo $? > "$testDir/saver.rc"
  ) &
  saverPid=$!
}
# Waits up to SECONDS for the saver to end; true when it ended with 0.
SaverExits() {
  local i
  for ((i = 0; i < $1 * 5; i++)); do
    if [ -f "$testDir/saver.rc" ]; then
      wait "$saverPid" 2>/dev/null
      saverPid=
      [ "$(cat "$testDir/saver.rc")" = 0 ]
      return
    fi
    sleep 0.2
  done
  return 1
}
SaverRunning() { [ -n "${saverPid:-}" ] && [ ! -f "$testDir/saver.rc" ]; }
# What became of a saver that showed no window, for its FAIL line.
SaverState() {
  if [ -f "$testDir/saver.rc" ]; then
    echo "it ended with status $(cat "$testDir/saver.rc")"
  else
    echo "it still runs, without that window"
  fi
}
StopSaver() {
  if SaverRunning; then
    kill "$saverPid" 2>/dev/null
    Wine taskkill /f /im vitrelle.scr >/dev/null 2>&1
    wait "$saverPid" 2>/dev/null
  fi
  saverPid=
}
# X window id of the window named exactly NAME, waiting up to SECONDS.
XWindow() {
  local i id
  for ((i = 0; i < $2 * 5; i++)); do
    id=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}
NoXWindow() { [ -z "$(xdotool search --name "^$1\$" 2>/dev/null)" ]; }
# ShotsCheck X Y W H: screenshots of the rectangle, one a second, until two
# are varied and mirror-symmetric, for up to a minute (as long as the Linux
# end-to-end checks wait). The glow overlay is lit from one side, so a
# stretch of glow frames (now and then half a minute) is not symmetric, and
# a dark mood can leave the picture too plain to call varied; the mirrored
# picture itself passes both. Counting starts with the first screenshot that
# shows anything (the first frame can come late on a busy machine); from
# there on none may be blank.
ShotsCheck() {
  local shots=0 symmetric=0 varied=0 blank=0 drawn=false result status
  local end=$((SECONDS + 60))
  while [ $symmetric -lt 2 ] && [ $SECONDS -lt $end ]; do
    cp "$screen" "$testDir/shot.xwd"
    result=$("$picture_check" "$testDir/shot.xwd" "$@")
    status=$?
    if $drawn || [ $status -ne 4 ]; then
      drawn=true
      shots=$((shots + 1))
      echo "  screenshot $shots: $result"
      case $status in
        0) symmetric=$((symmetric + 1)) varied=$((varied + 1)) ;;
        1) varied=$((varied + 1)) ;;
        3) ;;  # plain
        *) blank=$((blank + 1)) ;;
      esac
    fi
    sleep 1
  done
  check "the saver shows a picture" $drawn
  check "no screenshot is blank from the first picture on ($((shots - blank)) of $shots)" [ $blank -eq 0 ]
  check "the picture is varied ($varied of $shots screenshots)" [ $varied -ge 2 ]
  check "the picture is mirror-symmetric ($symmetric of $shots screenshots)" [ $symmetric -ge 2 ]
}
Lines() { if [ -f "$1" ]; then wc -l < "$1"; else echo 0; fi; }
# Waits up to SECONDS for FILE to hold COUNT lines.
WaitLines() {
  local i
  for ((i = 0; i < $3 * 5; i++)); do
    [ "$(Lines "$1")" -ge "$2" ] && return 0
    sleep 0.2
  done
  return 1
}

echo "Wine prefix: $WINEPREFIX ($("$wine" --version 2>/dev/null))"
WINE_TIMEOUT=240 Wine wineboot -i >"$WINEPREFIX/wineboot.log" 2>&1 || give_up -o "$WINEPREFIX/wineboot.log" "wineboot prepares the prefix"
timeout 10 wineserver -p >/dev/null 2>&1  # keep the server between calls
mkdir -p "$drive/vitrelle" "$drive/planted" "$testDir"
cp "$build/vitrelle.scr" "$build/tests/wine/wintool.exe" "$drive/vitrelle/"
# Windows draw their own captions (close box) without a window manager.
Reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f
read -r screenW screenH < <(xdotool getdisplaygeometry)

# --- Pixel format and front buffer -------------------------------------------------
probe=$(Tool pixelformat)
probeStatus=$?
echo "$probe" | sed 's/^/  /'
check "the saver's pixel format has a depth buffer that works" [ $probeStatus -eq 0 ]

# --- Command line -----------------------------------------------------------------
for line in /x //s / - "/p 0" "/p 12345" /a; do
  # shellcheck disable=SC2086  # "/p 0" is two arguments
  Wine 'C:\vitrelle\vitrelle.scr' $line >/dev/null 2>&1
  status=$?
  check "\"$line\" ends at once with exit code 0 and no window" \
    eval '[ $status -eq 0 ] && NoXWindow SaverWindow && NoXWindow "Config dialog"'
done

# --- /s: full screen, picture, close on a key; foreign WM_CLOSE ignored ------------
ResetRegistry
xdotool mousemove 300 200
Saver /s
if window=$(XWindow SaverWindow 60); then
  pass "/s opens SaverWindow"
  geometry=$(xdotool getwindowgeometry "$window" | tr -d '\n')
  check "SaverWindow covers the screen (${screenW}x${screenH} at 0,0): $geometry" \
    grep -q "Position: 0,0.*Geometry: ${screenW}x${screenH}" <<< "$geometry"
  sleep 2
  ShotsCheck 0 0 "$screenW" "$screenH"
  hwnd=$(Tool find SaverWindow)
  Tool post "$hwnd" 0x10 0 0 >/dev/null         # WM_CLOSE
  Tool post "$hwnd" 0x112 0xF060 0 >/dev/null    # WM_SYSCOMMAND SC_CLOSE
  Tool post "$hwnd" 0x112 0xF140 0 >/dev/null    # WM_SYSCOMMAND SC_SCREENSAVE
  sleep 1.5
  check "WM_CLOSE and SC_CLOSE from another program are ignored before any input" SaverRunning
  xdotool key space
  check "a key closes the saver within the grace period, exit code 0" SaverExits 20
  check "SaverWindow is gone" NoXWindow SaverWindow
else
  fail "/s opens SaverWindow ($(SaverState))"
fi
StopSaver

# --- Mouse threshold, and how the registry values are read -------------------------
# case | registry seeding | threshold expected
thresholdCases=(
  "no screen-saver key|true|50"
  "only Password Delay|Dword 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers' 'Password Delay' 600|50"
  "an eight-byte Mouse Threshold is ignored|Reg add 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers' /v 'Mouse Threshold' /t REG_BINARY /d 0500000000000000 /f|50"
  "Mouse Threshold 20|Dword 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers' 'Mouse Threshold' 20|20"
)
for entry in "${thresholdCases[@]}"; do
  IFS='|' read -r name seed threshold <<< "$entry"
  ResetRegistry
  eval "$seed"
  xdotool mousemove 300 200
  Saver /s
  if XWindow SaverWindow 60 >/dev/null; then
    sleep 1
    xdotool mousemove $((300 + threshold)) $((200 + threshold))
    sleep 1.5
    check "$name: a move of exactly $threshold px on both axes leaves the saver open" SaverRunning
    xdotool mousemove $((300 + threshold + 1)) $((200 + threshold))
    check "$name: one pixel more on one axis closes it, exit code 0" SaverExits 20
  else
    fail "$name: /s opens SaverWindow ($(SaverState))"
  fi
  StopSaver
done

# --- Password check on the family that asks for it ---------------------------------
ResetRegistry
Reg add 'HKCU\Software\Wine\AppDefaults\vitrelle.scr' /v Version /d win98 /f
Dword 'HKCU\Software\Microsoft\Windows\CurrentVersion\Screen Savers' 'Password Delay' 0
cp "$build/tests/wine/PASSWORD.CPL" "$drive/windows/system32/PASSWORD.CPL"
log=$testDir/calls.log
rm -f "$log"
echo 0 > "$testDir/answer.txt"
xdotool mousemove 300 200
Saver /s
if XWindow SaverWindow 60 >/dev/null; then
  sleep 1
  xdotool mousemove 360 200  # beyond the threshold of 50: asks for the password
  check "a move after the grace period asks the system's PASSWORD.CPL, with the saver window as parent" \
    WaitLines "$log" 1 20
  check "  ... the one in the system folder: $(head -n 1 "$log" 2>/dev/null | tr -d '\r')" \
    grep -qix 'C:\\windows\\system32\\PASSWORD.CPL|OpenGL' <(head -n 1 "$log" | tr -d '\r')
  sleep 1
  check "a failed verification leaves the saver running" SaverRunning
  xdotool mousemove 410 200  # 50 from where the cursor was after the check, 110 from the start
  sleep 1.5
  check "after it, movement counts from the new cursor position (no new check)" [ "$(Lines "$log")" -eq 1 ]
  xdotool mousemove 411 200
  check "one pixel more asks again" WaitLines "$log" 2 20
  sleep 1
  echo 1 > "$testDir/answer.txt"
  xdotool key space
  check "a successful verification closes the saver, exit code 0" SaverExits 20
  check "  ... after exactly one more check" [ "$(Lines "$log")" -eq 3 ]
else
  fail "win98: /s opens SaverWindow"
fi
StopSaver

# No library in the system folder; copies planted in the program's folder and
# in the current folder refuse every password and log it if ever loaded.
rm -f "$drive/windows/system32/PASSWORD.CPL" "$log"
echo 0 > "$testDir/answer.txt"
cp "$build/tests/wine/PASSWORD.CPL" "$drive/vitrelle/PASSWORD.CPL"
cp "$build/tests/wine/PASSWORD.CPL" "$drive/planted/PASSWORD.CPL"
xdotool mousemove 300 200
saverCwd=$drive/planted Saver /s
if XWindow SaverWindow 60 >/dev/null; then
  sleep 1
  xdotool key space
  check "without a system PASSWORD.CPL a key closes the saver at once, exit code 0" SaverExits 20
  check "a PASSWORD.CPL planted in the program's or the current folder is never loaded" [ ! -e "$log" ]
else
  fail "planted library: /s opens SaverWindow"
fi
StopSaver
rm -f "$drive/vitrelle/PASSWORD.CPL" "$drive/planted/PASSWORD.CPL"
ResetRegistry

# --- /p into a host window -------------------------------------------------------
# StartHost [--killable] WIDTH HEIGHT: wintool's preview host window in the
# background ($hostPid); sets $host to its handle, empty when it never showed
# up in 30 s. With --killable Wine runs without a time limit around it, in
# the very process it is started as, so that $hostPid is the host's process.
StartHost() {
  rm -f "$testDir/host.txt"
  if [ "$1" = --killable ]; then
    shift
    "$wine" 'C:\vitrelle\wintool.exe' host 'C:\vitrelle-test\host.txt' "$@" >/dev/null 2>&1 &
  else
    (WINE_TIMEOUT=120 Wine 'C:\vitrelle\wintool.exe' host 'C:\vitrelle-test\host.txt' "$@" >/dev/null 2>&1) &
  fi
  hostPid=$!
  local i
  for ((i = 0; i < 150; i++)); do
    [ -s "$testDir/host.txt" ] && break
    sleep 0.2
  done
  host=$(tr -d '\r\n' < "$testDir/host.txt" 2>/dev/null)
}
# Waits up to 30 s for the saver's child in the host; sets $rects to the
# host's and the child's sizes as wintool reports them.
WaitForPreview() {
  local i
  rects=""
  for ((i = 0; i < 150; i++)); do
    rects=$(Tool rects "$host")
    grep -q 'child [0-9]' <<< "$rects" && break
    sleep 0.2
  done
}
StartHost 317 233
if [ -n "$host" ]; then
  Saver /p "$host"
  WaitForPreview
  check "/p $host: the child is exactly the host's window rectangle ($rects)" \
    grep -qx 'host 317 233 child 317 233' <<< "$rects"
  # No screenshot here: Wine renders OpenGL in a child of another process's
  # window off screen (its X window sits under a hidden 1x1 parent), so the
  # host never shows it.
  sleep 1
  hostX=$(XWindow PreviewHost 10)
  xdotool windowfocus "$hostX" 2>/dev/null
  xdotool mousemove 150 120 click 1 key space key Escape mousemove 250 200
  sleep 1.5
  check "keys, clicks and mouse moves do nothing in the preview" grep -q 'child 317 233' <<< "$(Tool rects "$host")"
  check "  ... and the saver still runs" SaverRunning
  Tool post "$host" 0x10 0 0 >/dev/null  # the host closes: DestroyWindow
  check "destroying the host ends the saver, exit code 0" SaverExits 20
else
  fail "the preview host window starts"
fi
StopSaver
wait "$hostPid" 2>/dev/null
hostPid=

# The host's process dies (kill -9) under a running preview: the preview ends
# too instead of drawing on, orphaned.
StartHost --killable 240 180
if [ -n "$host" ]; then
  Saver /p "$host"
  WaitForPreview
  check "/p $host: the preview runs in the second host" grep -q 'child 240 180' <<< "$(Tool rects "$host")"
  sleep 1
  kill -9 "$hostPid" 2>/dev/null
  wait "$hostPid" 2>/dev/null
  hostPid=
  check "killing the host's process ends the preview within 15 s, exit code 0" SaverExits 15
else
  fail "the second preview host window starts"
fi
StopSaver
[ -n "${hostPid:-}" ] && kill "$hostPid" 2>/dev/null
hostPid=

# --- /c: the configuration dialog ------------------------------------------------
OwnValue() { RegQuery 'HKCU\Software\Ostrel\Gleamwork' /v "$1" | awk -v n="$1" '$1 == n { print $2, $3 }'; }
Click() {  # Click DIALOG_HWND CONTROL_ID
  local xy
  xy=$(Tool center "$1" "$2") && xdotool mousemove $xy click 1
}
# case | seeding | boxes expected (1001 1011 1012 1013) | toggles | how it ends | UseMirrors after | ScopeTypes after
dialogCases=(
  "no stored settings||1 1 1 1||ok-key|REG_DWORD 0x1|REG_DWORD 0x7"
  "mask 15|Dword 'HKCU\\Software\\Ostrel\\Gleamwork' ScopeTypes 15|1 1 1 1|1001|ok|REG_DWORD 0x0|REG_DWORD 0x7"
  "mask 0 kept|Dword 'HKCU\\Software\\Ostrel\\Gleamwork' ScopeTypes 0|1 0 0 0|1011 1013|ok|REG_DWORD 0x1|REG_DWORD 0x5"
  "Cancel|Dword 'HKCU\\Software\\Ostrel\\Gleamwork' ScopeTypes 15|1 1 1 1|1001 1011|cancel||REG_DWORD 0xf"
  "Escape|Dword 'HKCU\\Software\\Ostrel\\Gleamwork' ScopeTypes 2|1 0 1 0|1012|escape||REG_DWORD 0x2"
  "close box, no key||1 1 1 1|1001|closebox||"
  "eight-byte ScopeTypes ignored|Reg add 'HKCU\\Software\\Ostrel\\Gleamwork' /v ScopeTypes /t REG_BINARY /d 0000000000000000 /f; Dword 'HKCU\\Software\\Ostrel\\Gleamwork' UseMirrors 0|0 1 1 1|1013|ok|REG_DWORD 0x0|REG_DWORD 0x3"
)
for entry in "${dialogCases[@]}"; do
  IFS='|' read -r name seed expected toggles ending mirrorsAfter typesAfter <<< "$entry"
  ResetRegistry
  eval "$seed"
  Saver /c
  if XWindow 'Config dialog' 60 >/dev/null && dialog=$(Tool find 'Config dialog') && [ -n "$dialog" ]; then
    read -r -a states <<< "$(Tool checks "$dialog" | sed 's/[0-9]*=//g')"
    check "/c $name: the boxes show $expected" [ "${states[*]}" = "$expected" ]
    for id in $toggles; do Click "$dialog" "$id"; done
    case $ending in
      ok) Click "$dialog" 1 ;;
      ok-key) xdotool windowfocus "$(XWindow 'Config dialog' 5)" 2>/dev/null; xdotool key Return ;;
      cancel) Click "$dialog" 2 ;;
      escape) xdotool windowfocus "$(XWindow 'Config dialog' 5)" 2>/dev/null; xdotool key Escape ;;
      closebox) xy=$(Tool closebox "$dialog") && xdotool mousemove $xy click 1 ;;
    esac
    check "/c $name: $ending ends the dialog, exit code 0" SaverExits 20
    check "/c $name: UseMirrors afterwards: '${mirrorsAfter:-none}', ScopeTypes: '${typesAfter:-as before}'" \
      [ "$(OwnValue UseMirrors)" = "$mirrorsAfter" ]
    if [ -n "$typesAfter" ]; then
      check "/c $name: ScopeTypes is '$typesAfter'" [ "$(OwnValue ScopeTypes)" = "$typesAfter" ]
    else
      check "/c $name: the key was not created" eval '! Reg query "HKCU\Software\Ostrel\Gleamwork"'
    fi
  else
    fail "/c $name: the dialog opens"
  fi
  StopSaver
done

# --- /c: a key that cannot be created is told in an "Error" box --------------------
# Below a volatile key the system refuses a lasting one.
ResetRegistry
if Tool volatile 'Software\Ostrel' >/dev/null; then
  Saver /c
  if XWindow 'Config dialog' 60 >/dev/null && dialog=$(Tool find 'Config dialog') && [ -n "$dialog" ]; then
    Click "$dialog" 1
    if XWindow Error 30 >/dev/null; then
      text=$(Tool text Error)
      check "/c OK that cannot store: the box names the key and the cause ($(tr '\n' ' ' <<< "$text"))" \
        grep -q '^HKEY_CURRENT_USER\\Software\\Ostrel\\Gleamwork: ..*' <<< "$text"
      Tool post "$(Tool find Error)" 0x111 1 0 >/dev/null  # WM_COMMAND IDOK
      check "/c OK that cannot store: after the box the dialog ends, exit code 0" SaverExits 20
      check "/c OK that cannot store: no key was created" eval '! Reg query "HKCU\Software\Ostrel\Gleamwork"'
    else
      fail "/c OK that cannot store: an \"Error\" box opens"
    fi
  else
    fail "/c volatile parent: the dialog opens"
  fi
  StopSaver
else
  fail "a volatile key can be made"
fi
ResetRegistry

# --- The Linux settings file and Wine's regedit, both ways --------------------------
# regedit /E exports UTF-16LE with a BOM and CRLF; the store reads it, writes
# into it in the same encoding, and regedit /S takes it back.
IsUtf16() { [ "$(head -c 2 "$1" | od -An -tx1 | tr -d ' \n')" = fffe ]; }
Dword 'HKCU\Software\Ostrel\Gleamwork' UseMirrors 0
Dword 'HKCU\Software\Ostrel\Gleamwork' ScopeTypes 5
Dword 'HKCU\Software\Microsoft\Windows\CurrentVersion\Screen Savers' 'Mouse Threshold' 33
rm -f "$testDir/own.reg" "$testDir/system.reg"
Wine regedit /E 'C:\vitrelle-test\own.reg' 'HKEY_CURRENT_USER\Software\Ostrel' >/dev/null 2>&1
Wine regedit /E 'C:\vitrelle-test\system.reg' \
  'HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Screen Savers' >/dev/null 2>&1
check "regedit /E exports UTF-16LE with a BOM" IsUtf16 "$testDir/own.reg"
read1=$("$regfile" read "$testDir/own.reg")
check "the store reads regedit's export of the own key ($read1)" \
  grep -q 'UseMirrors=0 ScopeTypes=5$' <<< "$read1"
read2=$("$regfile" read "$testDir/system.reg")
check "the store reads regedit's export of the screen-saver key ($read2)" grep -q 'MouseThreshold=33 ' <<< "$read2"
check "the store writes into the own key's export" "$regfile" write "$testDir/own.reg" 1 3
check "the store writes a new key into the screen-saver key's export" "$regfile" write "$testDir/system.reg" 0 6
check "  ... and both stay UTF-16LE" eval 'IsUtf16 "$testDir/own.reg" && IsUtf16 "$testDir/system.reg"'
ResetRegistry
Wine regedit /S 'C:\vitrelle-test\own.reg' >/dev/null 2>&1
check "regedit /S imports the changed values: UseMirrors '$(OwnValue UseMirrors)', ScopeTypes '$(OwnValue ScopeTypes)'" \
  [ "$(OwnValue UseMirrors) $(OwnValue ScopeTypes)" = "REG_DWORD 0x1 REG_DWORD 0x3" ]
ResetRegistry
Wine regedit /S 'C:\vitrelle-test\system.reg' >/dev/null 2>&1
threshold=$(RegQuery 'HKCU\Software\Microsoft\Windows\CurrentVersion\Screen Savers' /v 'Mouse Threshold' |
  awk '$1 == "Mouse" { print $3, $4 }')
check "regedit /S imports the appended key: UseMirrors '$(OwnValue UseMirrors)', ScopeTypes '$(OwnValue ScopeTypes)', Mouse Threshold '$threshold'" \
  [ "$(OwnValue UseMirrors) $(OwnValue ScopeTypes) $threshold" = "REG_DWORD 0x0 REG_DWORD 0x6 REG_DWORD 0x21" ]
ResetRegistry

echo
checks_end
