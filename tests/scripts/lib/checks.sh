# Sourced by the whole-program tests. Checks that fail the test under `set -e`
# whatever their position: a bare `! cmd` or `[ ... ] && cmd` does not.
#   expect_ok CMD...            CMD must exit 0
#   expect_fail CMD...          CMD must exit non-zero, but not crash (126 and up)
#   expect_code N CMD...        CMD must exit with code N
#   expect_grep [-F|-i...] PATTERN FILE  FILE must have a line matching PATTERN
#                               (grep -E; the options go to grep, -F for plain text)
#   expect_no_grep [-F|-i...] PATTERN FILE  FILE must have no such line
#   expect_eq GOT WANT [WHAT]   the two strings must be equal
#   expect_same A B             files A and B must be equal
#   expect_differ A B           files A and B must differ
#   require_file FILE...        each must exist: the test command provides every input
#   work_dir NAME               prints a fresh folder for the test inside the build tree
#   fail TEXT                   ends the test with TEXT
# CMD is a program, not a shell function: `set -e` does not act inside a
# function called as the left side of `||`.
# Failure texts go to the stderr the test started with, so a check whose
# command has its stderr redirected still says why it failed.
exec 9>&2
fail() { echo "FAIL: $*" >&9; exit 1; }
expect_ok() { "$@" || fail "expected success (exit $?): $*"; }
expect_fail() {
  local rc=0; "$@" || rc=$?
  [ "$rc" != 0 ] || fail "expected failure, got exit 0: $*"
  [ "$rc" -lt 126 ] || fail "expected a failure, got a crash or no program (exit $rc): $*"
}
expect_code() {
  local want=$1 rc=0; shift; "$@" || rc=$?
  [ "$rc" = "$want" ] || fail "expected exit $want, got $rc: $*"
}
_grep() { # want-match(0|1) [options] pattern file
  local want=$1 opts=(-E); shift
  while [ $# -gt 2 ]; do if [ "$1" = -F ]; then opts=(); fi; opts+=("$1"); shift; done
  [ -f "$2" ] || fail "no file $2 (looked for '$1')"
  local rc=0; grep -q "${opts[@]}" -- "$1" "$2" || rc=$?
  [ "$rc" -le 1 ] || fail "grep failed on $2 (exit $rc)"
  [ "$rc" = "$want" ] || return 1
}
expect_grep() { _grep 0 "$@" || fail "no line matching '${*: -2:1}' in ${*: -1}: $(head -c 2000 "${*: -1}")"; }
expect_no_grep() { _grep 1 "$@" || fail "unexpected line matching '${*: -2:1}' in ${*: -1}"; }
expect_eq() { [ "$1" = "$2" ] || fail "${3:-value}: got '$1', expected '$2'"; }
expect_same() { cmp -- "$1" "$2" >&9 || fail "expected $1 and $2 to be equal"; }
expect_differ() {
  require_file "$1" "$2"
  if cmp -s -- "$1" "$2"; then fail "expected $1 and $2 to differ"; fi
}
require_file() { local f; for f in "$@"; do [ -e "$f" ] || fail "missing input: $f"; done; }
work_dir() {
  [ -n "${ORVO_BUILD:-}" ] || fail "ORVO_BUILD is not set"
  local d=$ORVO_BUILD/script-work/$1
  rm -rf "$d" && mkdir -p "$d" || fail "cannot create $d"
  echo "$d"
}
