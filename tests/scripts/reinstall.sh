#!/usr/bin/env bash
# Installing an application again over itself: version 2 of the demo over
# version 1 (same AppId) appends to the one uninstall log instead of starting
# a new one, takes the first run's directory, group, components, tasks and the
# script's own previous data without being told, and one uninstaller run
# removes what both installed, the file only version 2 has included.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/scripts/lib/install.sh"
. "$here/tests/scripts/lib/packages.sh"
build_setup v1 v2
app=$drive_c/Reinst
start_menu=$drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\OrvoDemo_ov1'
desktop_links() { find "$drive_c/users" "$HOME/" -name 'Orvo Demo.lnk' 2>/dev/null || true; }
# Record counts of an uninstall log by type, as orvo-pack reads it.
record_types() { "$pack" inspect "$1" | python3 -c '
import collections, json, sys
log = json.load(sys.stdin)
print(len(log["Records"]), " ".join("%s=%d" % kv for kv in sorted(collections.Counter(r["Type"] for r in log["Records"]).items())))'; }

# ---- version 1 with the wizard's choices given on the command line
setup v1 "$scratch/v1.log" /VERYSILENT /SUPPRESSMSGBOXES '/DIR=C:\Reinst' '/GROUP=Reinst Group' \
  /COMPONENTS=main /TASKS=desktopicon
expect_eq "$rc" 0 "exit code of version 1"
require_file "$app/readme.txt" "$app/unins000.exe" "$app/unins000.dat" "$start_menu/Reinst Group/Orvo Demo readme.lnk"
[ ! -e "$app/changes.txt" ] || fail "version 1 installed a file of version 2"
[ -n "$(desktop_links)" ] || fail "version 1 made no desktop icon"
cp "$app/unins000.dat" "$scratch/v1.dat"
record_types "$scratch/v1.dat" >"$scratch/v1.records"
read -r v1count _ <"$scratch/v1.records"
reg_export "$uninstall_key" >"$scratch/v1.key"
expect_grep -F '"Orvo Setup: Selected Components"="main"' "$scratch/v1.key"
expect_grep -F '"Orvo Setup: Deselected Components"="docs"' "$scratch/v1.key"
expect_grep -F '"Orvo Setup CodeFile: Colour"="blue"' "$scratch/v1.key"

# ---- version 2 with no choices at all: the first run's are taken
setup v2 "$scratch/v2.log" /VERYSILENT /SUPPRESSMSGBOXES
expect_eq "$rc" 0 "exit code of version 2"
expect_line 'Previous choices: dir=C:\Reinst group=Reinst Group components=main tasks=desktopicon colour=blue' \
  "$scratch/v2.log.lines"
expect_line 'Dest filename: C:\Reinst\changes.txt' "$scratch/v2.log.lines"
require_file "$app/changes.txt" "$start_menu/Reinst Group/Orvo Demo readme.lnk"
[ ! -e "$app/docs" ] || fail "version 2 installed the documentation the first run left out"
[ ! -e "$start_menu/Orvo Demo" ] || fail "version 2 made the default group instead of the previous one"
# One log, appended to: no second uninstaller, version 1's blocks kept byte
# for byte, both installations' records in it.
for f in "$app"/unins*; do
  case $(basename "$f") in unins000.exe|unins000.dat) ;; *) fail "a second uninstaller file: $f" ;; esac
done
v1size=$(python3 -c 'import struct,sys; print(struct.unpack_from("<I", open(sys.argv[1],"rb").read(), 328)[0])' "$scratch/v1.dat")
cmp -s -n "$((v1size - 448))" -i 448 "$scratch/v1.dat" "$app/unins000.dat" ||
  fail "the appended log does not keep the first run's blocks"
record_types "$app/unins000.dat" >"$scratch/v2.records"
read -r v2count v2types <"$scratch/v2.records"
[ "$v2count" -gt "$v1count" ] || fail "the appended log has $v2count records, the first run's alone $v1count"
expect_grep -F 'utInstallBegin=2' "$scratch/v2.records"
expect_grep -F 'utInstallEnd=2' "$scratch/v2.records"
"$pack" inspect "$app/unins000.dat" >"$scratch/v2.inspect"
expect_grep -F '"AppName": "Orvo Demo"' "$scratch/v2.inspect"
reg_export "$uninstall_key" >"$scratch/v2.key"
expect_grep -F '"DisplayVersion"="2.0"' "$scratch/v2.key"
expect_grep -F '"Orvo Setup: Icon Group"="Reinst Group"' "$scratch/v2.key"
# Written afresh: version 2's script keeps no data of its own.
expect_no_grep -F 'Orvo Setup CodeFile: Colour' "$scratch/v2.key"

# ---- one uninstall removes both
rm -f "$drive_c/reinst-cleanup.txt"
uninstall "$app/unins000.exe" "$scratch/uninstall.log" /VERYSILENT /SUPPRESSMSGBOXES
expect_eq "$rc" 0 "exit code of the uninstaller"
# Both logs carry the clean-up program under one RunOnceId: it ran once.
expect_grep -F 'Skipping RunOnceId "cleanup" filename: ' "$scratch/uninstall.log.lines"
expect_eq "$(tr -d '\r' <"$drive_c/reinst-cleanup.txt")" cleaned "what the clean-up program wrote"
expect_line 'Removed all? Yes' "$scratch/uninstall.log.lines"
expect_line 'Deleting file: C:\Reinst\changes.txt' "$scratch/uninstall.log.lines"
[ ! -e "$app" ] || fail "$app is still there: $(find "$app")"
[ ! -e "$start_menu/Reinst Group" ] || fail "the program group is still there"
[ -z "$(desktop_links)" ] || fail "the desktop icon is still there: $(desktop_links)"
if reg_has "$uninstall_key"; then fail "the Uninstall key is still there"; fi
if reg_has 'HKCU\Software\Orvo Demo'; then fail "the application's key is still there"; fi
echo "reinstall: passed"
