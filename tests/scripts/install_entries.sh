#!/usr/bin/env bash
# Whole installations under Wine: packages built by orvo-pack, installed by
# install_driver.exe (a setup session and RunInstallation with chosen wizard
# values), in a throwaway copy of the test prefix. Checks the files, registry
# values, INI values, the shortcut, the font entry, the uninstaller and its
# log, the uninstall key and the log's lines.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/scripts/lib/install.sh"

# --- A package with every entry kind -----------------------------------------
src=$scratch/src
mkdir -p "$src/files/ext/sub" "$drive_c/orvo-ext/sub"
printf 'hello readme\r\n' >"$src/files/readme.txt"
head -c 300000 /dev/urandom >"$src/files/data.bin"
cp "$font" "$src/files/orvotest.ttf"
printf 'external one\r\n' >"$drive_c/orvo-ext/one.txt"
printf 'external two\r\n' >"$drive_c/orvo-ext/sub/two.txt"
mkdir -p "$drive_c/orvo-stale"
printf 'stale\r\n' >"$drive_c/orvo-stale/old.tmp"
printf 'keep\r\n' >"$drive_c/orvo-stale/keep.txt"
wine reg add 'HKCU\Software\Orvo Install Test' /v Old /d 'before' /f </dev/null >/dev/null 2>&1
wine reg add 'HKCU\Software\Orvo Install Test' /v Braces /d '{app}' /f </dev/null >/dev/null 2>&1
cat >"$src/full.json" <<'EOF'
{
  "Header": {
    "AppName": "Orvo Install Test", "AppVerName": "Orvo Install Test 1.0", "AppId": "OrvoInstallTest",
    "AppVersion": "1.0", "AppPublisher": "Orvo Testers", "AppPublisherURL": "http://127.0.0.1/orvo",
    "AppComments": "A test package", "AppMutex": "OrvoInstallTestMutex",
    "DefaultDirName": "{pf}\\Orvo Install Test", "DefaultGroupName": "Orvo Install Test",
    "UninstallFilesDir": "{app}", "UninstallDisplayIcon": "{app}\\readme.txt",
    "Options": ["Uninstallable", "CreateAppDir", "CreateUninstallRegKey", "ChangesAssociations"]
  },
  "Compression": {"Method": "lzma"},
  "LanguageEntries": [{"Name": "en", "MessagesFile": "compiler:English.txt"}],
  "TypeEntries": [{"Name": "full", "Description": "Full", "Typ": 1}],
  "ComponentEntries": [
    {"Name": "main", "Description": "Program", "Types": "full"},
    {"Name": "docs", "Description": "Documents", "Types": "full"},
    {"Name": "extra stuff", "Description": "Chosen, with a blank", "Types": ""},
    {"Name": "extra", "Description": "Not chosen", "Types": ""}
  ],
  "TaskEntries": [{"Name": "icons", "Description": "Shortcuts"}, {"Name": "other", "Description": "Not chosen"}],
  "DirEntries": [{"DirName": "{app}\\data"}, {"DirName": "{app}\\logs", "Options": ["UninsNeverUninstall"]}],
  "FileEntries": [
    {"Source": "files/readme.txt", "DestDir": "{app}", "Components": "main"},
    {"Source": "files/data.bin", "DestDir": "{app}\\data", "Components": "docs"},
    {"Source": "files/readme.txt", "DestName": "{app}\\notchosen.txt", "Components": "extra"},
    {"Source": "files/orvotest.ttf", "DestDir": "{app}", "FontInstall": "Orvo Test Font (TrueType)"},
    {"External": true, "SourceFilename": "C:\\orvo-ext\\*.txt", "DestDir": "{app}\\ext", "ExternalSize": 28,
     "Options": ["RecurseSubDirsExternal"]}
  ],
  "IconEntries": [
    {"IconName": "{group}\\Readme", "Filename": "{app}\\readme.txt", "Parameters": "/x \"y\"",
     "WorkingDir": "{app}", "Comment": "The readme", "Tasks": "icons", "IconFilename": "{app}\\readme.txt",
     "IconIndex": 2, "ShowCmd": 3, "HotKey": 577}
  ],
  "IniEntries": [
    {"Filename": "{app}\\test.ini", "Section": "Settings", "Entry": "Path", "Value": "{app}",
     "Options": ["HasValue", "UninsDeleteEntry"]},
    {"Filename": "{app}\\test.ini", "Section": "Empty", "Entry": "", "Value": "x",
     "Options": ["HasValue", "UninsDeleteEntry", "UninsDeleteSectionIfEmpty"]}
  ],
  "RegistryEntries": [
    {"RootKey": "0x80000001", "Subkey": "Software\\Orvo Install Test", "ValueName": "Path", "ValueData": "{app}",
     "Typ": 1, "Options": ["UninsDeleteEntireKey"]},
    {"RootKey": "0x80000001", "Subkey": "Software\\Orvo Install Test", "ValueName": "Old",
     "ValueData": "{olddata};{app}", "Typ": 1},
    {"RootKey": "0x80000001", "Subkey": "Software\\Orvo Install Test", "ValueName": "Braces",
     "ValueData": "{olddata}", "Typ": 1},
    {"RootKey": "0x80000001", "Subkey": "Software\\Orvo Install Test", "ValueName": "Fresh",
     "ValueData": "[{olddata}]", "Typ": 1},
    {"RootKey": "0x80000001", "Subkey": "Software\\Orvo Install Test", "ValueName": "Expand",
     "ValueData": "%WINDIR%\\x", "Typ": 2},
    {"RootKey": "0x80000001", "Subkey": "Software\\Orvo Install Test", "ValueName": "Multi",
     "ValueData": "a{break}b", "Typ": 5},
    {"RootKey": "0x80000001", "Subkey": "Software\\Orvo Install Test", "ValueName": "Num", "ValueData": "4000000000",
     "Typ": 3},
    {"RootKey": "0x80000001", "Subkey": "Software\\Orvo Install Test", "ValueName": "Bin", "ValueData": "AB\u0001",
     "Typ": 4},
    {"RootKey": "0x80000001", "Subkey": "Software\\Orvo Install Test\\NotThere", "ValueName": "X",
     "ValueData": "x", "Typ": 1, "Options": ["DontCreateKey"]}
  ],
  "InstallDeleteEntries": [{"Name": "C:\\orvo-stale\\*.tmp", "DeleteType": 0}],
  "UninstallDeleteEntries": [
    {"Name": "{app}\\logs\\*.log", "DeleteType": 0},
    {"Name": "{app}\\cache", "DeleteType": 3}
  ],
  "UninstallRunEntries": [
    {"Filename": "{app}\\cleanup.exe", "Parameters": "/quiet", "RunOnceId": "cleanup", "ShowCmd": 0, "Wait": 1,
     "Options": ["SkipIfDoesntExist"]}
  ]
}
EOF
build_package "$src/full.json" "$scratch/full"
app="$drive_c/Program Files/Orvo Install Test"
install "$scratch/full" "$scratch/full.log" /TYPE=full "/COMPONENTS=main,docs,extra stuff" /TASKS=icons
expect_grep '^install: succeeded$' "$scratch/full.log.out"
[ "$rc" = 0 ] || fail "the installation ended with exit code $rc"
# The bar ends full: the counter reached the total of the work, never beyond.
expect_grep '^progress: ([0-9]+) of \1$' "$scratch/full.log.out"
expect_no_grep 'beyond total' "$scratch/full.log.out"

# Files, from the package and from outside it.
expect_ok cmp "$src/files/readme.txt" "$app/readme.txt"
expect_ok cmp "$src/files/data.bin" "$app/data/data.bin"
expect_ok cmp "$font" "$app/orvotest.ttf"
expect_ok cmp "$drive_c/orvo-ext/one.txt" "$app/ext/one.txt"
expect_ok cmp "$drive_c/orvo-ext/sub/two.txt" "$app/ext/sub/two.txt"
[ ! -e "$app/notchosen.txt" ] || fail "a file of an unselected component was installed"
[ -d "$app/logs" ] || fail "directory entry not created"
[ ! -e "$drive_c/orvo-stale/old.tmp" ] || fail "install delete entry left old.tmp"
[ -e "$drive_c/orvo-stale/keep.txt" ] || fail "install delete entry removed keep.txt"
ls "$app" | grep -q '\.tmp$' && fail "a temporary file was left in the application folder"

# The uninstaller: the engine with the uninstall mark and the messages tail.
exe=$app/unins000.exe
[ "$(dd if="$exe" bs=1 skip=48 count=4 2>/dev/null)" = OrUn ] || fail "no OrUn mark at 0x30"
[ "$(tail -c 8 "$exe" | head -c 4)" = OMsg ] || fail "no OMsg tail"
expect_ok cmp -n 48 "$scratch/full/setup.exe" "$exe"

# The log file: the records in the installation's order.
"$pack" inspect "$app/unins000.dat" >"$scratch/dat.json"
types=$(grep -o '"Type": "[a-zA-Z]*"' "$scratch/dat.json" | sed 's/"Type": //; s/"//g' | tr '\n' ' ')
want="utInstallBegin utCompiledCode utAppMutex utAssocRefresh utDeletePath utUserDefined utDeletePath "
want+="utDeletePath utDeletePath utRemoveFile utRemoveFile utRemoveFile utDeletePath utRemoveFile utDeletePath "
want+="utRemoveFile utDeletePath utRemoveFile utRemoveFile utIniRemoveEntry utIniRemoveSection "
want+="utRegRemoveKeyTree utRegRemoveKeyTree utRunProgram utInstallEnd "
[ "$types" = "$want" ] || fail "records: $types"$'\n'"   want: $want"
expect_grep '"AppId": "OrvoInstallTest"' "$scratch/dat.json"
expect_grep '"RecordCount": 25' "$scratch/dat.json"
# The uninstall run entry's flags: hidden 0x40, no wait 0x01, skip if missing 0x20;
# the ask-first uninstall delete entry: 0x0D on its path and on its keyword record.
tr -d ' \n' <"$scratch/dat.json" >"$scratch/dat.flat"
expect_grep -F '"Type":"utRunProgram","TypeCode":128,"ExtraData":97' "$scratch/dat.flat"
expect_grep -F 'cleanup.exe"' "$scratch/dat.json"
expect_grep -F '"ExtraData":13,"Extra":["UninsOnly","DeleteFiles","DeleteSubdirsAlso"],"Strings":["AskBeforeDelete","C:\\ProgramFiles\\OrvoInstallTest\\cache"]' "$scratch/dat.flat"
expect_grep -F '"ExtraData":5,"Extra":["UninsOnly","DeleteFiles"],"Strings":["C:\\ProgramFiles\\OrvoInstallTest\\logs\\*.log"]' "$scratch/dat.flat"

# Registry values, exactly.
reg_export 'HKCU\Software\Orvo Install Test' >"$scratch/values.reg"
app_reg='C:\\Program Files\\Orvo Install Test'
expect_line "\"Path\"=\"$app_reg\"" "$scratch/values.reg"
expect_line "\"Old\"=\"before;$app_reg\"" "$scratch/values.reg"
expect_line '"Fresh"="[]"' "$scratch/values.reg"
# The previous contents are data: "{app}" in them stays as it is.
expect_line '"Braces"="{app}"' "$scratch/values.reg"
# Exported as UTF-16 text: "%WINDIR%\x", and a, zero, b, zero, zero.
expect_line '"Expand"=hex(2):25,00,57,00,49,00,4e,00,44,00,49,00,52,00,25,00,5c,00,78,00,00,\' "$scratch/values.reg"
expect_line '"Multi"=hex(7):61,00,00,00,62,00,00,00,00,00' "$scratch/values.reg"
expect_line '"Num"=dword:ee6b2800' "$scratch/values.reg"
expect_line '"Bin"=hex:41,42,01' "$scratch/values.reg"
expect_no_grep 'NotThere' "$scratch/values.reg"

# INI values; the entry without a key name wrote nothing.
ini=$(sed 's/\r$//' "$app/test.ini")
[ "$ini" = "$(printf '[Settings]\nPath=C:\\Program Files\\Orvo Install Test')" ] || fail "test.ini is: $ini"

# The shortcut: target, arguments, working folder and comment.
lnk="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Orvo Install Test/Readme.lnk"
require_file "$lnk"
strings -a "$lnk" >"$scratch/lnk.txt"
strings -a -el "$lnk" >>"$scratch/lnk.txt"
expect_grep 'Orvo Install Test\\readme\.txt' "$scratch/lnk.txt"
expect_grep '^/x "y"$' "$scratch/lnk.txt"
expect_grep '^The readme$' "$scratch/lnk.txt"
# The link header: icon index at 0x38, show command at 0x3C, hot key at 0x40.
[ "$(od -An -tx1 -j 56 -N 10 "$lnk" | tr -s ' ')" = " 02 00 00 00 03 00 00 00 41 02" ] ||
  fail "link header: $(od -An -tx1 -j 56 -N 10 "$lnk")"

# The font: its WIN.INI entry names the installed file.
sed 's/\r$//' "$drive_c/windows/win.ini" >"$scratch/win.ini"
expect_line 'Orvo Test Font (TrueType)=C:\Program Files\Orvo Install Test\orvotest.ttf' "$scratch/win.ini"

# The uninstall key "..._ov1" and its values (an administrator installs under HKLM).
reg_export 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\OrvoInstallTest_ov1' >"$scratch/key.reg"
for line in '"Orvo Setup: Setup Version"="5.0.7"' \
  "\"Orvo Setup: App Path\"=\"$app_reg\"" "\"InstallLocation\"=\"$app_reg\\\\\"" \
  '"Orvo Setup: Icon Group"="Orvo Install Test"' '"Orvo Setup: Setup Type"="full"' \
  '"Orvo Setup: Selected Components"="main,docs,\"extra stuff\""' '"Orvo Setup: Deselected Components"="extra"' \
  '"Orvo Setup: Selected Tasks"="icons"' '"Orvo Setup: Deselected Tasks"="other"' \
  '"DisplayName"="Orvo Install Test 1.0"' "\"DisplayIcon\"=\"$app_reg\\\\readme.txt\"" \
  "\"UninstallString\"=\"\\\"$app_reg\\\\unins000.exe\\\"\"" \
  "\"QuietUninstallString\"=\"\\\"$app_reg\\\\unins000.exe\\\" /SILENT\"" \
  '"DisplayVersion"="1.0"' '"Publisher"="Orvo Testers"' '"URLInfoAbout"="http://127.0.0.1/orvo"' \
  '"Comments"="A test package"' '"NoModify"=dword:00000001' '"NoRepair"=dword:00000001'; do
  expect_line "$line" "$scratch/key.reg"
done
expect_grep '^"Orvo Setup: User"="' "$scratch/key.reg"
expect_no_grep 'Orvo Setup: No Icons|ModifyPath|Orvo Setup: User Info' "$scratch/key.reg"

# The log: the driver's lines in order.
log_lines "$scratch/full.log" >"$scratch/full.txt"
tail -n 3 "$scratch/full.txt" | head -n 1 | grep -qx 'Installation process succeeded.' ||
  fail "the log does not end with the success line: $(tail -n 3 "$scratch/full.txt")"
grep -E '^(Starting the installation process\.|Creating directory: .*|-- (File|Icon) entry --|Dest filename: .*|Installing the file\.|Successfully installed the file\.|Registering file as a font .*|Installation process succeeded\.)$' \
  "$scratch/full.txt" >"$scratch/order.txt"
cat >"$scratch/order.want" <<EOF
Starting the installation process.
Creating directory: C:\\Program Files\\Orvo Install Test
Creating directory: C:\\Program Files\\Orvo Install Test\\data
Creating directory: C:\\Program Files\\Orvo Install Test\\logs
-- File entry --
Dest filename: C:\\Program Files\\Orvo Install Test\\unins000.exe
Installing the file.
Successfully installed the file.
-- File entry --
Dest filename: C:\\Program Files\\Orvo Install Test\\readme.txt
Installing the file.
Successfully installed the file.
-- File entry --
Dest filename: C:\\Program Files\\Orvo Install Test\\data\\data.bin
Installing the file.
Successfully installed the file.
-- File entry --
Dest filename: C:\\Program Files\\Orvo Install Test\\orvotest.ttf
Installing the file.
Successfully installed the file.
Registering file as a font ("Orvo Test Font (TrueType)")
-- File entry --
Dest filename: C:\\Program Files\\Orvo Install Test\\ext\\one.txt
Installing the file.
Creating directory: C:\\Program Files\\Orvo Install Test\\ext
Successfully installed the file.
-- File entry --
Dest filename: C:\\Program Files\\Orvo Install Test\\ext\\sub\\two.txt
Installing the file.
Creating directory: C:\\Program Files\\Orvo Install Test\\ext\\sub
Successfully installed the file.
-- Icon entry --
Creating directory: C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Orvo Install Test
Installation process succeeded.
EOF
diff "$scratch/order.want" "$scratch/order.txt" || fail "the log's lines differ"
echo "ok   every entry kind"
