#!/usr/bin/env bash
# Replacement and deletion at the next restart, carried out for real: the
# helpers record the operations, then `wineboot -r` simulates the restart.
# Everything happens in a throwaway copy of the test prefix with its own
# wineserver; the test prefix itself and the host are never restarted.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
win32=$ORVO_BUILD/win32
helper=$win32/tests/install/restart_helper.exe
[ -x "$helper" ] || { echo "missing $helper"; exit 1; }
. "$here/scripts/wine-env.sh" "$win32"
orvo_wine_prefix
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvo-restart.XXXXXX")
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

run() { wine "$helper" "$@" </dev/null 2>&1 | tr -d "\r"; }
# One server for the whole run: a fresh server start would itself count as a restart.
wineserver -p </dev/null >/dev/null 2>&1
wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
echo "replace: $(run replace 'C:\orvo-restart\new.txt' 'C:\orvo-restart\old.txt')"
echo "delete: $(run delete 'C:\orvo-restart\gone.txt')"
listed=$(run list)
echo "pending before the restart:"; echo "$listed"
for n in new.txt old.txt gone.txt; do
  echo "$listed" | grep -qi "orvo-restart\\\\$n" || { echo "not listed: $n"; exit 1; }
done
# Nothing happens before the restart.
[ "$(cat "$dir/old.txt")" = old ] && [ -e "$dir/gone.txt" ]

wineboot -r </dev/null >/dev/null 2>&1


[ "$(cat "$dir/old.txt")" = new ] || { echo "old.txt was not replaced: $(cat "$dir/old.txt")"; exit 1; }
[ ! -e "$dir/new.txt" ] || { echo "new.txt is still there"; exit 1; }
[ ! -e "$dir/gone.txt" ] || { echo "gone.txt was not deleted"; exit 1; }
after=$(run list)
if echo "$after" | grep -qi 'orvo-restart'; then echo "still pending after the restart: $after"; exit 1; fi

# The same helper told it runs on Windows 98 edits WININIT.INI in the Windows
# directory instead, appending to its rename section.
wine reg add 'HKCU\Software\Wine\AppDefaults\restart_helper.exe' /v Version /d win98 /f </dev/null >/dev/null 2>&1
ini=$WINEPREFIX/drive_c/windows/WININIT.INI
printf '[rename]\r\nNUL=C:\\EARLIER.TMP\r\n[boot]\r\nk=v\r\n' > "$ini"
printf x > "$dir/nine.txt"
echo "replace (98): $(run replace 'C:\orvo-restart\nine.txt' 'C:\orvo-restart\old.txt')"
expected=$(printf '[rename]\r\nNUL=C:\\EARLIER.TMP\r\nC:\\ORVO-R~1\\OLD.TXT=C:\\ORVO-R~1\\NINE.TXT\r\n[boot]\r\nk=v\r\n')
got=$(cat "$ini")
# Short names differ in their "~" part and case between systems: compare them masked.
mask() { tr a-z A-Z | sed 's/[0-9A-Z_-]*~[0-9A-Z]*/~N/g'; }
[ "$(echo "$got" | mask)" = "$(echo "$expected" | mask)" ] || { echo "WININIT.INI is:"; cat -A "$ini"; exit 1; }
listed98=$(run list)
echo "$listed98" | grep -qi 'EARLIER.TMP' && echo "$listed98" | grep -qi 'NINE.TXT' || { echo "9x list: $listed98"; exit 1; }
echo ok
