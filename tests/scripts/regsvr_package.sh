#!/usr/bin/env bash
# Registration at logon from a real package: a type library entry that
# replaces a file in use is put in place only at the restart, so its
# registration waits for the logon after it. The installation leaves the
# "OrRS" copy, its list and the RunOnce value; a simulated restart
# (`wineboot -r`, in this test's own prefix) replaces the file and registers
# it; the uninstaller then unregisters it.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/scripts/lib/install.sh"
mktlb=$win32/tests/uninstall/regsvr/orvo_make_typelib.exe
require_file "$mktlb"
. "$here/tests/scripts/lib/packages.sh"
app=$drive_c/RegTlb
key='HKCR\TypeLib\{6A1F5C1E-8D7B-4C3A-9E21-0B5D7C4F2A1A}'
runonce='HKLM\Software\Microsoft\Windows\CurrentVersion\RunOnce'
expect_ok wine "$mktlb" "$(winpath "$scratch/files/lib.tlb")" >"$scratch/mktlb.out" 2>&1
build_setup regtlb

# An older file of that name, held open while setup runs.
mkdir -p "$app"
echo "the old library" >"$app/lib.tlb"
hold_file "$app/lib.tlb"
setup regtlb "$scratch/install.log" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART '/DIR=C:\RegTlb'
release_file
expect_eq "$rc" 0 "exit code of installing"
expect_line 'Delaying registration of all files until the next logon since a restart is needed.' \
  "$scratch/install.log.lines"
expect_line 'Need to restart Windows? Yes' "$scratch/install.log.lines"
expect_grep -F 'the old library' "$app/lib.tlb"
if reg_has "$key"; then fail "the type library was registered before the restart"; fi
# What the installation left for the logon: the RunOnce value names an "OrRS"
# copy of the engine with its list beside it.
wine reg query "$runonce" /v OrvoSetupRegFile.0000000001 2>/dev/null | tr -d '\r' >"$scratch/runonce.txt" ||
  fail "no RunOnce value"
copy_win=$(sed -n 's/.*REG_SZ *"\(.*\)" \/REG$/\1/p' "$scratch/runonce.txt")
[ -n "$copy_win" ] || fail "the RunOnce value is not a quoted program with /REG: $(cat "$scratch/runonce.txt")"
copy=$(winepath -u "$copy_win" 2>/dev/null)
require_file "$copy" "${copy%.exe}.lst"
expect_eq "$(dd if="$copy" bs=1 skip=$((0x30)) count=4 status=none)" OrRS "mark of the registration copy"
tr -d '\r' <"${copy%.exe}.lst" >"$scratch/list.txt"
expect_line '* List of files to be registered on the next reboot. DO NOT EDIT! *' "$scratch/list.txt"
expect_line '[t]C:\RegTlb\lib.tlb' "$scratch/list.txt"

# The restart puts the new library in place; the logon after it registers it.
expect_ok wineboot -r >/dev/null 2>&1
for _ in $(seq 1 200); do [ -e "$copy" ] || [ -e "${copy%.exe}.lst" ] || break; sleep 0.1; done
expect_same "$scratch/files/lib.tlb" "$app/lib.tlb"
expect_ok reg_has "$key"
[ ! -e "${copy%.exe}.lst" ] || fail "the list is still there after the logon"
[ ! -e "$copy" ] || fail "the registration copy is still under its own name"
if wine reg query "$runonce" /v OrvoSetupRegFile.0000000001 >/dev/null 2>&1; then fail "the RunOnce value is still there"; fi

# The uninstaller unregisters what the logon registered.
uninstall "$app/unins000.exe" "$scratch/uninstall.log" /VERYSILENT /SUPPRESSMSGBOXES
expect_eq "$rc" 0 "exit code of the uninstaller"
expect_line 'Unregistering type library: C:\RegTlb\lib.tlb' "$scratch/uninstall.log.lines"
if reg_has "$key"; then fail "the type library is still registered after the uninstall"; fi
# The folder was there before the installation, so it stays; nothing is in it.
[ -z "$(ls -A "$app")" ] || fail "the uninstall left $(ls -A "$app")"
echo "regsvr_package: passed"
