#!/usr/bin/env bash
# Replacement and deletion at the next restart, carried out for real: the
# helpers record the operations, then `wineboot -r` simulates the restart.
# Everything happens in a throwaway copy of the test prefix with its own
# wineserver; the test prefix itself and the host are never restarted.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/scripts/lib/checks.sh"
win32=$ORVO_BUILD/win32
helper=$win32/tests/install/restart_helper.exe
require_file "$helper"
. "$here/scripts/wine-env.sh" "$win32"
orvo_wine_prefix
scratch=$(work_dir restart_replace)
cleanup() {
  WINEPREFIX=$scratch/prefix wineserver -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
cp -a "$WINEPREFIX" "$scratch/prefix"
export WINEPREFIX=$scratch/prefix
dir=$WINEPREFIX/drive_c/orvo-restart
mkdir -p "$dir"
printf new > "$dir/new.txt"
printf old > "$dir/old.txt"
printf gone > "$dir/gone.txt"

# The helper's output without CRs; its exit code is the function's (pipefail).
run() { wine "$helper" "$@" </dev/null 2>&1 | tr -d "\r"; }
# One server for the whole run: a fresh server start would itself count as a restart.
wineserver -p </dev/null >/dev/null 2>&1
# Starts the prefix's services once; what it returns does not matter.
wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
out=$(run replace 'C:\orvo-restart\new.txt' 'C:\orvo-restart\old.txt') || fail "replace failed: $out"
echo "replace: $out"
out=$(run delete 'C:\orvo-restart\gone.txt') || fail "delete failed: $out"
echo "delete: $out"
listed=$(run list) || fail "list failed: $listed"
echo "pending before the restart:"; echo "$listed"
echo "$listed" >"$scratch/listed.txt"
for n in new.txt old.txt gone.txt; do expect_grep -i "orvo-restart\\\\$n" "$scratch/listed.txt"; done
# Nothing happens before the restart.
expect_eq "$(cat "$dir/old.txt")" old "old.txt before the restart"
expect_eq "$(cat "$dir/new.txt")" new "new.txt before the restart"
require_file "$dir/gone.txt"

expect_ok wineboot -r </dev/null >/dev/null 2>&1

expect_eq "$(cat "$dir/old.txt")" new "old.txt after the restart"
[ ! -e "$dir/new.txt" ] || fail "new.txt is still there"
[ ! -e "$dir/gone.txt" ] || fail "gone.txt was not deleted"
after=$(run list) || fail "list failed: $after"
echo "$after" >"$scratch/after.txt"
expect_no_grep -i 'orvo-restart' "$scratch/after.txt"

# The same helper told it runs on Windows 98 edits WININIT.INI in the Windows
# directory instead, appending to its rename section.
wine reg add 'HKCU\Software\Wine\AppDefaults\restart_helper.exe' /v Version /d win98 /f </dev/null >/dev/null 2>&1
ini=$WINEPREFIX/drive_c/windows/WININIT.INI
printf '[rename]\r\nNUL=C:\\EARLIER.TMP\r\n[boot]\r\nk=v\r\n' > "$ini"
printf x > "$dir/nine.txt"
out=$(run replace 'C:\orvo-restart\nine.txt' 'C:\orvo-restart\old.txt') || fail "replace (98) failed: $out"
echo "replace (98): $out"
expected=$(printf '[rename]\r\nNUL=C:\\EARLIER.TMP\r\nC:\\ORVO-R~1\\OLD.TXT=C:\\ORVO-R~1\\NINE.TXT\r\n[boot]\r\nk=v\r\n')
got=$(cat "$ini")
# Short names differ in their "~" part and case between systems: compare them masked.
mask() { tr a-z A-Z | sed 's/[0-9A-Z_-]*~[0-9A-Z]*/~N/g'; }
[ "$(echo "$got" | mask)" = "$(echo "$expected" | mask)" ] || { cat -A "$ini"; fail "WININIT.INI is not as expected"; }
# The 9x platform leaves the files alone until the restart too.
expect_eq "$(cat "$dir/old.txt")" new "old.txt before the 9x restart"
require_file "$dir/nine.txt"
listed98=$(run list) || fail "9x list failed: $listed98"
echo "$listed98" >"$scratch/listed98.txt"
expect_grep -i 'EARLIER.TMP' "$scratch/listed98.txt"
expect_grep -i 'NINE.TXT' "$scratch/listed98.txt"
echo ok
