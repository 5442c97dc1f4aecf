#!/usr/bin/env bash
# Registration at logon for real: an "OrRS" copy of the engine with its list,
# started from the RunOnce key by a simulated restart (`wineboot -r`) in a
# throwaway copy of the test prefix; the type library on the list is
# registered, the list is gone and the copy moved aside and deleted at the
# restart after that.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/scripts/lib/checks.sh"
win32=$ORVO_BUILD/win32
exe=$win32/src/setup/orvosetup.exe
mktlb=$win32/tests/uninstall/regsvr/orvo_make_typelib.exe
require_file "$exe" "$mktlb"
. "$here/scripts/wine-env.sh" "$win32"
orvo_wine_prefix
scratch=$(mktemp -d "$win32/regsvr-test.XXXXXX")
cleanup() {
  WINEPREFIX=$scratch/prefix wineserver -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
cp -a "$WINEPREFIX" "$scratch/prefix"
export WINEPREFIX=$scratch/prefix
dir=$WINEPREFIX/drive_c/regsvr
mkdir -p "$dir"
wineserver -p </dev/null >/dev/null 2>&1
key='HKCR\TypeLib\{6A1F5C1E-8D7B-4C3A-9E21-0B5D7C4F2A1A}'

expect_ok wine "$mktlb" 'C:\regsvr\lib.tlb' >/dev/null 2>&1
cp "$exe" "$dir/ov-TEST1.exe"
printf 'OrRS' | dd of="$dir/ov-TEST1.exe" bs=1 seek=$((0x30)) conv=notrunc status=none
printf '%s\r\n' '* List of files to be registered on the next reboot. DO NOT EDIT! *' \
  '[t]C:\regsvr\lib.tlb' '[x]C:\regsvr\lib.tlb' >"$dir/ov-TEST1.lst"

# Started by hand without "/REG" it does nothing.
expect_code 0 wine "$dir/ov-TEST1.exe" /x
require_file "$dir/ov-TEST1.lst" "$dir/ov-TEST1.exe"
expect_fail wine reg query "$key" >/dev/null 2>&1

# The RunOnce value as an installation leaves it; the restart runs it.
expect_ok wine reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion\RunOnce' \
  /v OrvoSetupRegFile.0000000001 /d '"C:\regsvr\ov-TEST1.exe" /REG' /f >/dev/null 2>&1
expect_ok wineboot -r >/dev/null 2>&1
# The RunOnce program runs in the background of the restart: wait for it to end.
for _ in $(seq 1 200); do [ -e "$dir/ov-TEST1.exe" ] || [ -e "$dir/ov-TEST1.lst" ] || break; sleep 0.1; done
expect_ok wine reg query "$key" >/dev/null 2>&1
[ ! -e "$dir/ov-TEST1.lst" ] || fail "the list is still there"
[ ! -e "$dir/ov-TEST1.exe" ] || fail "the copy is still under its own name"
require_file "$dir/ovRS-000.tmp"
# The next restart deletes the moved copy.
expect_ok wineboot -r >/dev/null 2>&1
[ ! -e "$dir/ovRS-000.tmp" ] || fail "the moved copy survived the restart"
echo "regsvr_mode: passed"
