# Helpers of the test scripts that run the real screen-saver daemons
# (scripts/test-daemon.sh, test-mate.sh, test-xsecurelock.sh), sourced by
# them after scripts/checks.sh:
#   bounded VARIABLE SECONDS "$0" "$@"   runs the script again under timeout,
#                                        once (VARIABLE marks the bounded run)
#   now_ms                               the time in milliseconds
#   gone PID, wait_gone PID SECONDS      the process has ended (in time)
#   wait_for_log PATTERN SECONDS         the first line of $log that matches
#   logged PATTERN SECONDS               the same, quietly
#   packaged_vitrelle                    the pid of $root/usr/bin/vitrelle, running
# Nothing here may hang: every wait has a bound.
bounded() {
  local variable=$1 seconds=$2
  shift 2
  if [ -z "${!variable:-}" ]; then
    export "$variable"=1
    exec timeout -k 10 "$seconds" bash "$@"
  fi
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }
gone() {  # the process has ended (reaped, or a zombie nobody reaps yet)
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2> /dev/null || true)
  [ -z "$state" ] || [ "$state" = Z ]
}
wait_gone() {
  local end=$(($(now_ms) + $2 * 1000))
  while ! gone "$1"; do
    [ "$(now_ms)" -lt "$end" ] || return 1
    sleep 0.02
  done
}
wait_for_log() {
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
logged() { wait_for_log "$@" > /dev/null; }
packaged_vitrelle() {
  local exe
  for exe in /proc/[0-9]*/exe; do
    if [ "$(readlink "$exe" 2> /dev/null)" = "$root/usr/bin/vitrelle" ] && ! gone "$(basename "$(dirname "$exe")")"; then
      basename "$(dirname "$exe")"
      return 0
    fi
  done
  return 1
}
