# The PASS and FAIL lines of the shell test scripts (scripts/test-daemon.sh,
# tests/wine/saver_tests.sh), sourced by them:
#   pass WHAT, fail WHAT          print the line and count it
#   check WHAT COMMAND...         pass when the command succeeds, else fail
#   checks_summary NAME           "NAME: 3 passed, 1 failed"; true when none failed
passed=0
failed=0
pass() { echo "PASS: $*"; passed=$((passed + 1)); }
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
check() {
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
checks_summary() {
  echo "$1: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
