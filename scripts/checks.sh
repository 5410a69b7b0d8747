# The PASS and FAIL lines of the shell test scripts (scripts/test-*.sh,
# tests/wine/saver_tests.sh), sourced by them:
#   checks_begin NAME             from here on the script ends with its summary
#                                 line "NAME: 3 passed, 1 failed", however it
#                                 ends; the status is 0 when none failed
#   checks_cleanup=FUNCTION       run at the end, before the summary line
#   checks_end                    the last line of the script: its steps are
#                                 done
#   pass WHAT                     print the line and count it
#   fail [-o FILE]... WHAT        the same, then what the failing program
#                                 printed: each FILE's lines, indented
#   check [-o FILE]... WHAT COMMAND...
#                                 pass when the command succeeds, else fail
#   need [-o FILE]... WHAT COMMAND...
#                                 the same, but give up when it fails
#   give_up [-o FILE]... WHAT     fail, then the end: for a step that the rest
#                                 of the run cannot do without
#   shown FILE...                 the files' lines, indented
# A script that stops part way (a command that fails under set -e, a signal,
# an exit before checks_end) gets a FAIL line naming where it stopped, so a
# run never ends on a program's own error message alone.
passed=0
failed=0
checks_name=
checks_cleanup=
checks_ended=
checks_gave_up=
checks_step=
checks_step_command=
pass() { echo "PASS: $*"; passed=$((passed + 1)); }
shown() {
  local file
  for file in "$@"; do
    if [ -s "$file" ]; then
      sed 's/^/  /' "$file"
    else
      echo "  (${file##*/}: nothing)"
    fi
  done
}
fail() {
  local outputs=()
  while [ "${1:-}" = -o ]; do
    outputs+=("$2")
    shift 2
  done
  echo "FAIL: $*"
  failed=$((failed + 1))
  [ ${#outputs[@]} -eq 0 ] || shown "${outputs[@]}"
}
check() { checks_try fail "$@"; }
need() { checks_try give_up "$@"; }
checks_try() {  # checks_try fail|give_up [-o FILE]... WHAT COMMAND...
  local on_failure=$1 outputs=()
  shift
  while [ "${1:-}" = -o ]; do
    outputs+=(-o "$2")
    shift 2
  done
  local what=$1
  shift
  if "$@"; then pass "$what"; else "$on_failure" "${outputs[@]}" "$what"; fi
}
checks_summary() {
  echo "$1: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
give_up() {
  fail "$@"
  checks_gave_up=1
  exit 1
}
checks_end() { checks_ended=1; }
checks_begin() {
  checks_name=$1
  # The ERR trap notes each failing command, in functions and subshells too
  # (errtrace), so that the end can name the one that stopped the run.
  set -E
  trap 'checks_failed_step "${BASH_SOURCE[0]}" "$LINENO" "$BASH_COMMAND" "$?"' ERR
  trap 'checks_exit "$?" "$BASH_COMMAND"' EXIT
  trap 'checks_step=SIGTERM; exit 143' TERM
  trap 'checks_step=SIGINT; exit 130' INT
  trap 'checks_step=SIGHUP; exit 129' HUP
}
checks_failed_step() {
  checks_step="${1##*/} line $2: $3 (status $4)"
  checks_step_command=$3
}
checks_exit() {
  local status=$1 command=$2
  set +e
  trap - ERR
  if [ -z "$checks_ended" ] && [ -z "$checks_gave_up" ]; then
    if [[ $checks_step == SIG* ]]; then
      fail "the run was stopped by $checks_step"
    elif [ -n "$checks_step" ] && [ "$command" = "${checks_step_command:-}" ]; then
      fail "the run stopped part way, at $checks_step"
    else
      fail "the run stopped part way, with status $status, after: $command"
    fi
  fi
  [ -z "$checks_cleanup" ] || "$checks_cleanup"
  checks_summary "$checks_name"
  exit $?
}
