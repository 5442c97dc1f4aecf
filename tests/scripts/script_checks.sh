#!/usr/bin/env bash
# The whole-program tests themselves: no check that `set -e` passes over. A
# bare `! cmd`, a `[ ... ] && cmd` standing as a statement and `set +e` let a
# failing check go unnoticed; the helpers of lib/checks.sh fail wherever they stand.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/scripts/lib/checks.sh"
dir=${1:-$here/tests/scripts}
work=$(work_dir script_checks)
files=("$dir"/*.sh "$dir"/lib/*.sh)
require_file "${files[@]}"
statement='(^|;|\{|\bthen|\bdo|\belse)[[:space:]]*'
rc=0
grep -nE "${statement}!([[:space:]]|$)" "${files[@]}" >"$work/bang.txt" || rc=$?
[ "$rc" -le 1 ] || fail "grep failed"
rc=0
grep -nE "${statement}(\[\[?|test)[[:space:]].*&&" "${files[@]}" >"$work/and.txt" || rc=$?
[ "$rc" -le 1 ] || fail "grep failed"
rc=0
grep -nE "${statement}set[[:space:]]+\+e" "${files[@]}" >"$work/sete.txt" || rc=$?
[ "$rc" -le 1 ] || fail "grep failed"
cat "$work/bang.txt" "$work/and.txt" "$work/sete.txt" >"$work/all.txt"
if [ -s "$work/all.txt" ]; then
  cat "$work/all.txt"
  fail "checks that set -e passes over (use expect_ok, expect_fail, expect_code, ... from lib/checks.sh)"
fi
echo ok
