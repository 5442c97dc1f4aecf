# Sourced by the whole-program tests. Checks that fail the test under `set -e`
# whatever their position: a bare `! cmd` or `[ ... ] && cmd` does not.
#   expect_ok CMD...            CMD must exit 0
#   expect_fail CMD...          CMD must exit non-zero
#   expect_code N CMD...        CMD must exit with code N
#   expect_grep PATTERN FILE    FILE must have a line matching PATTERN (grep -E)
#   expect_no_grep PATTERN FILE FILE must have no such line
#   expect_differ A B           files A and B must differ
#   fail TEXT                   ends the test with TEXT
fail() { echo "FAIL: $*" >&2; exit 1; }
expect_ok() { "$@" || fail "expected success (exit $?): $*"; }
expect_fail() {
  local rc=0; "$@" || rc=$?
  [ "$rc" != 0 ] || fail "expected failure, got exit 0: $*"
}
expect_code() {
  local want=$1 rc=0; shift; "$@" || rc=$?
  [ "$rc" = "$want" ] || fail "expected exit $want, got $rc: $*"
}
expect_grep() { grep -q -E -- "$1" "$2" || fail "no line matching '$1' in $2"; }
expect_no_grep() { ! grep -q -E -- "$1" "$2" || fail "unexpected line matching '$1' in $2"; }
expect_differ() { ! cmp -s "$1" "$2" || fail "expected $1 and $2 to differ"; }
# Inputs the test command always provides: a missing one is a failure, not a skip.
require_file() { local f; for f in "$@"; do [ -e "$f" ] || fail "missing input: $f"; done; }
