#!/usr/bin/env bash
# Installations at their edges under Wine, through install_driver.exe: the
# AppId limits and the long-AppId key name, reinstalling with each
# UninstallLogMode, no free uninstaller number, a read-only destination, a
# missing external source, a number value that is not decimal, a cancel
# during extraction, and a destination in use replaced at the next restart.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/scripts/lib/install.sh"

src=$scratch/src
mkdir -p "$src/files"
printf 'version one\r\n' >"$src/files/readme.txt"
head -c 2000000 /dev/urandom >"$src/files/big.bin"

# project NAME APPID DIR MODE [FILE-ENTRIES]: an uninstallable package with its
# key installing to DIR (by default readme.txt only), written to $src/NAME.json
# and built to $scratch/NAME.
project() {
  local name=$1 appid=$2 dir=$3 mode=$4
  local files=${5:-'{"Source": "files/readme.txt", "DestDir": "{app}"}'}
  cat >"$src/$name.json" <<EOF
{
  "Header": {
    "AppName": "Edge $name", "AppVerName": "Edge $name 1.0", "AppId": "$appid",
    "DefaultDirName": "$dir", "UninstallFilesDir": "{app}", "UninstallLogMode": $mode,
    "Options": ["Uninstallable", "CreateAppDir", "CreateUninstallRegKey"]
  },
  "Compression": {"Method": "lzma"},
  "LanguageEntries": [{"Name": "en", "MessagesFile": "compiler:English.txt"}],
  "FileEntries": [$files]
}
EOF
  build_package "$src/$name.json" "$scratch/$name"
}
uninstall_key() { echo "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$1_ov1"; }
record_count() { "$pack" inspect "$1" | sed -n 's/^  "RecordCount": \([0-9]*\),$/\1/p'; }

# --- AppId: 127 characters pass, 128 fail before anything is installed --------
id127=$(printf 'A%.0s' $(seq 127))
project id127 "$id127" 'C:\\edge\\id127' 0
install "$scratch/id127" "$scratch/id127.log"
[ "$rc" = 0 ] || fail "a 127-character AppId: exit code $rc"
# 58 characters and more: the first 48, "~" and the CRC-32 of the AppId in hex.
crc=$(printf '%s' "$id127" | gzip -c | tail -c 8 | head -c 4 | od -An -tx4 | tr -d ' ')
reg_export "$(uninstall_key "${id127:0:48}~$crc")" >"$scratch/id127.reg"
expect_line '"DisplayName"="Edge id127 1.0"' "$scratch/id127.reg"
# orvo-pack refuses a stored AppId that long; one that expands to 128 characters
# ("{pf}" is "C:\Program Files", 16 characters) reaches the driver.
project id128 "$(printf 'B%.0s' $(seq 112)){pf}" 'C:\\edge\\id128' 0
install "$scratch/id128" "$scratch/id128.log"
[ "$rc" = 4 ] || fail "a 128-character AppId: exit code $rc (want 4)"
log_lines "$scratch/id128.log" >"$scratch/id128.txt"
expect_line 'Fatal exception during installation process (Exception):' "$scratch/id128.txt"
expect_grep '"AppId" cannot exceed 127 characters' "$scratch/id128.txt"
expect_line 'Rolling back changes.' "$scratch/id128.txt"
[ ! -e "$drive_c/edge/id128" ] || fail "a 128-character AppId installed something"
# 57 characters are used as they are.
id57=$(printf 'C%.0s' $(seq 57))
project id57 "$id57" 'C:\\edge\\id57' 0
install "$scratch/id57" "$scratch/id57.log"
reg_export "$(uninstall_key "$id57")" >"$scratch/id57.reg"
expect_line '"DisplayName"="Edge id57 1.0"' "$scratch/id57.reg"
echo "ok   AppId limits and key names"

# --- UninstallLogMode: unins000.dat of another application, unins001 ours -----
dir='C:\\edge\\modes'
modes=$drive_c/edge/modes
project other OtherApp "$dir" 0
project mode0 ModeApp "$dir" 0
project mode1 ModeApp "$dir" 1
project mode2 ModeApp "$dir" 2
install "$scratch/other" "$scratch/other.log"
install "$scratch/mode0" "$scratch/mode0-first.log"
require_file "$modes/unins000.dat" "$modes/unins001.dat"
other=$(record_count "$modes/unins000.dat")
first=$(record_count "$modes/unins001.dat")
cp "$modes/unins000.dat" "$scratch/other.dat"
# Mode 0 appends to the matching log, number 001.
install "$scratch/mode0" "$scratch/mode0-again.log"
[ "$rc" = 0 ] || fail "mode 0: exit code $rc"
[ "$(record_count "$modes/unins001.dat")" = $((first * 2)) ] || fail "mode 0 did not append to unins001.dat"
expect_ok cmp "$scratch/other.dat" "$modes/unins000.dat"
log_lines "$scratch/mode0-again.log" >"$scratch/mode0.txt"
expect_line 'Leaving temporary file in place for now.' "$scratch/mode0.txt"
ls "$modes" | grep -q '\.tmp$' && fail "mode 0 left a temporary file: $(ls "$modes")"
# Mode 2 reuses 001 with a new log.
install "$scratch/mode2" "$scratch/mode2.log"
[ "$(record_count "$modes/unins001.dat")" = "$first" ] || fail "mode 2 did not write a new unins001.dat"
ls "$modes" | grep -q '\.tmp$' && fail "mode 2 left a temporary file: $(ls "$modes")"
# Mode 1 takes the lowest free number.
install "$scratch/mode1" "$scratch/mode1.log"
# Mode 1 took number 002.
require_file "$modes/unins002.dat" "$modes/unins002.exe"
expect_ok cmp "$scratch/other.dat" "$modes/unins000.dat"
# Mode 2 writes the new log beside the old one and renames it over: when that
# rename fails (the third MoveFileEx: the readme, the uninstaller, the log),
# the earlier log is still whole.
cp "$modes/unins001.dat" "$scratch/mode2-before.dat"
install "$scratch/mode2" "$scratch/mode2-fault.log" /FAULT=MoveFileExA:3:5
[ "$rc" = 4 ] || fail "mode 2 with the log's rename failing: exit code $rc (want 4)"
expect_grep '^fault: fired$' "$scratch/mode2-fault.log.out"
expect_ok cmp "$scratch/mode2-before.dat" "$modes/unins001.dat"
ls "$modes" | grep -q '\.tmp$' && fail "the failed mode 2 save left a temporary file: $(ls "$modes")"
echo "ok   UninstallLogMode 0, 1 and 2"

# --- The uninstall key: a failing value write takes the half key back ----------
project keyfault KeyFaultApp 'C:\\edge\\keyfault' 1
install "$scratch/keyfault" "$scratch/keyfault.log" /FAULT=RegSetValueExA:3:5
[ "$rc" = 4 ] || fail "a failing uninstall key value: exit code $rc (want 4)"
expect_grep '^fault: fired$' "$scratch/keyfault.log.out"
[ "$(reg_export "$(uninstall_key KeyFaultApp)")" = "(no key)" ] || fail "the failed run left its uninstall key"
[ ! -e "$drive_c/edge/keyfault" ] || fail "the failed run left $(ls -R "$drive_c/edge/keyfault")"
echo "ok   a failing uninstall key value is rolled back"

# --- No free uninstaller number: message 69 before any file is copied ---------
project full69 FullApp 'C:\\edge\\full69' 1
mkdir -p "$drive_c/edge/full69"
for i in $(seq -f '%03g' 0 999); do : >"$drive_c/edge/full69/unins$i.exe"; done
install "$scratch/full69" "$scratch/full69.log"
[ "$rc" = 4 ] || fail "1000 uninstallers: exit code $rc (want 4)"
log_lines "$scratch/full69.log" >"$scratch/full69.txt"
expect_grep 'in the folder "C:\\edge\\full69" because it holds too many files' "$scratch/full69.txt"
expect_no_grep '^Installing the file\.$' "$scratch/full69.txt"
[ ! -e "$drive_c/edge/full69/readme.txt" ] || fail "a file was copied with no uninstaller number free"
echo "ok   message 69 with 1000 uninstallers"

# --- A read-only destination --------------------------------------------------
ro=$drive_c/edge/readonly
mkdir -p "$ro"
printf 'old\r\n' >"$ro/readme.txt"
wine cmd.exe /c attrib +r 'C:\edge\readonly\readme.txt' </dev/null >/dev/null 2>&1
project ro1 ReadOnlyApp 'C:\\edge\\readonly' 1
install "$scratch/ro1" "$scratch/ro1.log"
[ "$rc" = 5 ] || fail "read-only destination without the option: exit code $rc (want 5: Abort is the default)"
[ "$(cat "$ro/readme.txt")" = $'old\r' ] || fail "the read-only file was changed"
log_lines "$scratch/ro1.log" >"$scratch/ro1.txt"
expect_line 'Rolling back changes.' "$scratch/ro1.txt"
[ ! -e "$ro/unins000.dat" ] || fail "the rollback left unins000.dat"
project ro2 ReadOnlyApp 'C:\\edge\\readonly' 1 '{"Source": "files/readme.txt", "DestName": "{app}\\readme.txt", "Options": ["OverwriteReadOnly"]}'
install "$scratch/ro2" "$scratch/ro2.log"
[ "$rc" = 0 ] || fail "OverwriteReadOnly: exit code $rc"
log_lines "$scratch/ro2.log" >"$scratch/ro2.txt"
expect_line 'Stripped read-only attribute.' "$scratch/ro2.txt"
expect_ok cmp "$src/files/readme.txt" "$ro/readme.txt"
echo "ok   read-only destination"

# --- A missing source outside the package --------------------------------------
project ext1 ExtApp 'C:\\edge\\ext1' 1 '{"External": true, "SourceFilename": "C:\\nothere\\*.txt", "DestDir": "{app}", "ExternalSize": 1000}'
install "$scratch/ext1" "$scratch/ext1.log"
[ "$rc" = 5 ] || fail "missing external source: exit code $rc (want 5: Abort is the default)"
log_lines "$scratch/ext1.log" >"$scratch/ext1.txt"
expect_grep 'C:\\nothere\\\*\.txt' "$scratch/ext1.txt"
[ ! -e "$drive_c/edge/ext1" ] || fail "the rollback left $(ls -R "$drive_c/edge/ext1")"
project ext2 ExtApp 'C:\\edge\\ext2' 1 '{"External": true, "SourceFilename": "C:\\nothere\\*.txt", "DestDir": "{app}", "ExternalSize": 1000, "Options": ["SkipIfSourceDoesntExist"]}'
install "$scratch/ext2" "$scratch/ext2.log"
[ "$rc" = 0 ] || fail "missing external source with SkipIfSourceDoesntExist: exit code $rc"
expect_no_grep 'message box' "$scratch/ext2.log"
echo "ok   missing external source"

# --- A number value that is not decimal ----------------------------------------
cat >"$src/num.json" <<'EOF'
{
  "Header": {"AppName": "Edge num", "AppVerName": "Edge num", "AppId": "NumApp", "DefaultDirName": "C:\\edge\\num",
             "UninstallFilesDir": "{app}", "Options": ["Uninstallable", "CreateAppDir"]},
  "LanguageEntries": [{"Name": "en", "MessagesFile": "compiler:English.txt"}],
  "FileEntries": [{"Source": "files/readme.txt", "DestDir": "{app}"}],
  "RegistryEntries": [
    {"RootKey": "0x80000001", "Subkey": "Software\\Orvo Edge Num", "ValueName": "Good", "ValueData": "7", "Typ": 3,
     "Options": ["UninsDeleteEntireKey"]},
    {"RootKey": "0x80000001", "Subkey": "Software\\Orvo Edge Num", "ValueName": "Bad", "ValueData": "12x", "Typ": 3}
  ]
}
EOF
build_package "$src/num.json" "$scratch/num"
install "$scratch/num" "$scratch/num.log"
[ "$rc" = 5 ] || fail "a number value 12x: exit code $rc (want 5: Abort is the default)"
log_lines "$scratch/num.log" >"$scratch/num.txt"
expect_grep "^'12x' is not a valid integer value$" "$scratch/num.txt"
[ "$(reg_export 'HKCU\Software\Orvo Edge Num')" = "(no key)" ] || fail "the rollback left the key"
echo "ok   a number value that is not decimal"

# --- Cancel during extraction: everything of this run goes, an appended log stays
cat >"$src/cancel.json" <<'EOF'
{
  "Header": {"AppName": "Edge cancel", "AppVerName": "Edge cancel", "AppId": "CancelApp",
             "DefaultDirName": "C:\\edge\\cancel", "UninstallFilesDir": "{app}",
             "Options": ["Uninstallable", "CreateAppDir", "CreateUninstallRegKey"]},
  "Compression": {"Method": "stored"},
  "LanguageEntries": [{"Name": "en", "MessagesFile": "compiler:English.txt"}],
  "DirEntries": [{"DirName": "{app}\\sub\\deeper"}],
  "FileEntries": [{"Source": "files/readme.txt", "DestDir": "{app}\\sub"},
                  {"Source": "files/big.bin", "DestDir": "{app}\\sub\\deeper"}]
}
EOF
build_package "$src/cancel.json" "$scratch/cancel"
install "$scratch/cancel" "$scratch/cancel-first.log" '/DIR=C:\edge\cancel-fresh' /CANCELIN=big.bin
[ "$rc" = 5 ] || fail "cancel during extraction: exit code $rc (want 5)"
log_lines "$scratch/cancel-first.log" >"$scratch/cancel.txt"
expect_line 'User canceled the installation process.' "$scratch/cancel.txt"
expect_line 'Rolling back changes.' "$scratch/cancel.txt"
expect_grep 'big\.bin$' "$scratch/cancel.txt"
[ ! -e "$drive_c/edge/cancel-fresh" ] || fail "the cancelled run left $(ls -R "$drive_c/edge/cancel-fresh")"
[ "$(reg_export "$(uninstall_key CancelApp)")" = "(no key)" ] || fail "the cancelled run left its uninstall key"
# Installed once; a second run appending to that log is cancelled.
install "$scratch/cancel" "$scratch/cancel-done.log"
[ "$rc" = 0 ] || fail "the installation to cancel later: exit code $rc"
cp "$drive_c/edge/cancel/unins000.dat" "$scratch/cancel.dat"
install "$scratch/cancel" "$scratch/cancel-again.log" /CANCELIN=big.bin
[ "$rc" = 5 ] || fail "the cancelled reinstallation: exit code $rc (want 5)"
expect_ok cmp "$scratch/cancel.dat" "$drive_c/edge/cancel/unins000.dat"
[ -e "$drive_c/edge/cancel/unins000.exe" ] || fail "the cancelled reinstallation removed the earlier uninstaller"
echo "ok   cancel during extraction"

# --- Replacing a file: a failing rename keeps the old file -----------------------
keep=$drive_c/edge/keepold
mkdir -p "$keep"
printf 'old\r\n' >"$keep/readme.txt"
cat >"$src/keepold.json" <<'EOF'
{
  "Header": {"AppName": "Keep", "AppVerName": "Keep", "AppId": "KeepApp", "DefaultDirName": "C:\\edge\\keepold",
             "Options": ["CreateAppDir"]},
  "LanguageEntries": [{"Name": "en", "MessagesFile": "compiler:English.txt"}],
  "FileEntries": [{"Source": "files/readme.txt", "DestDir": "{app}", "Options": ["IgnoreVersion"]}]
}
EOF
build_package "$src/keepold.json" "$scratch/keepold"
install "$scratch/keepold" "$scratch/keepold.log" /FAULT=MoveFileExA:1:112
[ "$rc" = 5 ] || fail "a failing replacement: exit code $rc (want 5: Abort is the default)"
expect_grep '^fault: fired$' "$scratch/keepold.log.out"
[ "$(cat "$keep/readme.txt")" = $'old\r' ] || fail "the old file was lost: $(ls "$keep")"
[ "$(ls "$keep")" = readme.txt ] || fail "the failed replacement left $(ls "$keep")"
echo "ok   a failing replacement keeps the old file"

# --- A destination in use: replaced at the next restart ----------------------------
busy=$drive_c/edge/busy
mkdir -p "$busy"
printf 'in use\r\n' >"$busy/readme.txt"
project busy BusyApp 'C:\\edge\\busy' 1 '{"Source": "files/readme.txt", "DestName": "{app}\\readme.txt", "Options": ["RestartReplace", "IgnoreVersion"]}'
install "$scratch/busy" "$scratch/busy.log" '/LOCK=C:\edge\busy\readme.txt'
[ "$rc" = 0 ] || fail "a destination in use: exit code $rc"
log_lines "$scratch/busy.log" >"$scratch/busy.txt"
expect_grep '^The existing file appears to be in use \([0-9]+\)\. Will replace on restart\.$' "$scratch/busy.txt"
expect_line 'Leaving temporary file in place for now.' "$scratch/busy.txt"
[ "$(cat "$busy/readme.txt")" = $'in use\r' ] || fail "the file in use was changed before the restart"
temp=$(ls "$busy" | grep '^ov-.*\.tmp$') || fail "no temporary file waits beside the destination: $(ls "$busy")"
"$pack" inspect "$busy/unins000.dat" >"$scratch/busy.json.out"
expect_grep "\"C:\\\\\\\\edge\\\\\\\\busy\\\\\\\\$temp\"" "$scratch/busy.json.out"
wineboot -r </dev/null >/dev/null 2>&1
expect_ok cmp "$src/files/readme.txt" "$busy/readme.txt"
[ ! -e "$busy/$temp" ] || fail "the temporary file is still there after the restart"
echo "ok   destination in use replaced at restart"

# Without RestartReplace the in-use file is tried again 4 times a second apart,
# then the failure is put to the user (Abort in a silent run).
project busy2 Busy2App 'C:\\edge\\busy2' 1 '{"Source": "files/readme.txt", "DestName": "{app}\\readme.txt", "Options": ["IgnoreVersion"]}'
mkdir -p "$drive_c/edge/busy2"
printf 'in use\r\n' >"$drive_c/edge/busy2/readme.txt"
install "$scratch/busy2" "$scratch/busy2.log" '/LOCK=C:\edge\busy2\readme.txt'
[ "$rc" = 5 ] || fail "a destination in use without RestartReplace: exit code $rc (want 5)"
log_lines "$scratch/busy2.log" >"$scratch/busy2.txt"
[ "$(grep -cE '^The existing file appears to be in use \([0-9]+\)\. Retrying\.$' "$scratch/busy2.txt")" = 4 ] ||
  fail "not 4 retries: $(grep -c Retrying "$scratch/busy2.txt")"
expect_grep '^MoveFileEx failed; code [0-9]+\.$' "$scratch/busy2.txt"
[ "$(cat "$drive_c/edge/busy2/readme.txt")" = $'in use\r' ] || fail "the file in use was changed"
[ "$(ls "$drive_c/edge/busy2")" = readme.txt ] || fail "the failed run left $(ls "$drive_c/edge/busy2")"
echo "ok   destination in use without RestartReplace"
