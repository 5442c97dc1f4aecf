#!/usr/bin/env bash
# File installation under Wine, through install_driver.exe: the version ladder
# against an existing file (newer, same, older) with its log lines, the
# detached messages file, and COM server registration now and at the next
# logon (the "OrRS" copy, its list file and the RunOnce value).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/scripts/lib/install.sh"
v1000=$win32/tests/install/driver/versioned_1_0_0_0.dll
v1001=$win32/tests/install/driver/versioned_1_0_0_1.dll
server=$win32/tests/install/orvo_test_server.dll
require_file "$v1000" "$v1001" "$server"

src=$scratch/src
mkdir -p "$src/files"
cp "$v1000" "$src/files/v1000.dll"
cp "$v1001" "$src/files/v1001.dll"
cp "$server" "$src/files/server.dll"
printf 'readme\r\n' >"$src/files/readme.txt"

# package NAME SOURCE [OPTIONS-JSON] [HEADER-EXTRA]: installs SOURCE as
# C:\edge\ver\lib.dll, not uninstallable.
package() {
  cat >"$src/$1.json" <<EOF
{
  "Header": {"AppName": "Files $1", "AppVerName": "Files $1", "AppId": "Files$1", "DefaultDirName": "C:\\\\edge\\\\ver",
             "Options": ["CreateAppDir"]},
  "LanguageEntries": [{"Name": "en", "MessagesFile": "compiler:English.txt"}],
  "FileEntries": [{"Source": "files/$2", "DestName": "{app}\\\\lib.dll", "Options": [${3:-}]}]
}
EOF
  build_package "$src/$1.json" "$scratch/$1"
}
ver=$drive_c/edge/ver
package older v1000.dll
package newer v1001.dll

# ladder NAME EXISTING PACKAGE WANT-CONTENT LINES...: EXISTING is in place,
# PACKAGE installs; the file then equals WANT-CONTENT and the log has LINES in order.
ladder() {
  local name=$1 existing=$2 pkg=$3 want=$4; shift 4
  mkdir -p "$ver"
  cp "$existing" "$ver/lib.dll"
  install "$scratch/$pkg" "$scratch/$name.log"
  [ "$rc" = 0 ] || fail "$name: exit code $rc"
  expect_ok cmp "$want" "$ver/lib.dll"
  log_lines "$scratch/$name.log" | grep -E '^(Dest file exists\.|Version of .*|.*Skipping\.|Installing the file\.|Successfully installed the file\.)$' \
    >"$scratch/$name.got" || true
  printf '%s\n' "$@" >"$scratch/$name.want"
  diff "$scratch/$name.want" "$scratch/$name.got" || fail "$name: the log's lines differ"
  echo "ok   $name"
}
ladder "existing file newer" "$v1001" older "$v1001" "Dest file exists." "Version of our file: 1.0.0.0" \
  "Version of existing file: 1.0.0.1" "Existing file is a newer version. Skipping."
ladder "same version" "$v1000" older "$v1000" "Dest file exists." "Version of our file: 1.0.0.0" \
  "Version of existing file: 1.0.0.0" "Same version. Skipping."
ladder "existing file older" "$v1000" newer "$v1001" "Dest file exists." "Version of our file: 1.0.0.1" \
  "Version of existing file: 1.0.0.0" "Installing the file." "Successfully installed the file."
# Our file has a version, the existing one has none: replaced without looking at time stamps.
printf 'no version\r\n' >"$scratch/plain.dll"
ladder "existing file without version" "$scratch/plain.dll" older "$v1000" "Dest file exists." \
  "Version of our file: 1.0.0.0" "Version of existing file: (none)" "Installing the file." \
  "Successfully installed the file."
package samever v1000.dll '"OverwriteSameVersion"'
ladder "same version replaced with OverwriteSameVersion" "$v1000" samever "$v1000" "Dest file exists." \
  "Version of our file: 1.0.0.0" "Version of existing file: 1.0.0.0" "Installing the file." \
  "Successfully installed the file."

# --- The messages beside the uninstaller: /DETACHEDMSG -------------------------
cat >"$src/detached.json" <<'EOF'
{
  "Header": {"AppName": "Detached", "AppVerName": "Detached", "AppId": "DetachedApp", "DefaultDirName": "C:\\edge\\detached",
             "UninstallFilesDir": "{app}", "Options": ["Uninstallable", "CreateAppDir"]},
  "LanguageEntries": [{"Name": "en", "MessagesFile": "compiler:English.txt"}],
  "FileEntries": [{"Source": "files/readme.txt", "DestDir": "{app}"}]
}
EOF
build_package "$src/detached.json" "$scratch/detached"
install "$scratch/detached" "$scratch/detached.log" /DETACHEDMSG
[ "$rc" = 0 ] || fail "/DETACHEDMSG: exit code $rc"
det=$drive_c/edge/detached
require_file "$det/unins000.msg"
[ "$(tail -c 8 "$det/unins000.exe" | head -c 4 | tr -d "\0")" != OMsg ] || fail "a detached uninstaller still has the messages tail"
# The engine itself, only its mark at 0x30 changed, nothing appended.
head -c 48 "$scratch/detached/setup.exe" >"$scratch/engine.head"
head -c 48 "$det/unins000.exe" >"$scratch/unins.head"
tail -c +53 "$scratch/detached/setup.exe" >"$scratch/engine.tail"
tail -c +53 "$det/unins000.exe" >"$scratch/unins.tail"
expect_same "$scratch/engine.head" "$scratch/unins.head"
expect_same "$scratch/engine.tail" "$scratch/unins.tail"
[ "$(tail -c 44 "$det/unins000.msg" | head -c 8)" = '!ulo!000' ] || fail "unins000.msg does not end in the language record"
echo "ok   detached messages file"

# --- Registration of a COM server: now, and at the next logon ------------------
cat >"$src/reg.json" <<'EOF'
{
  "Header": {"AppName": "Reg", "AppVerName": "Reg", "AppId": "RegApp", "DefaultDirName": "C:\\edge\\reg",
             "Options": ["CreateAppDir"]},
  "LanguageEntries": [{"Name": "en", "MessagesFile": "compiler:English.txt"}],
  "ComponentEntries": [{"Name": "later", "Description": "Needs a restart", "Types": "", "Options": ["Restart"]}],
  "FileEntries": [{"Source": "files/server.dll", "DestDir": "{app}", "Options": ["RegisterServer"]}]
}
EOF
build_package "$src/reg.json" "$scratch/reg"
install "$scratch/reg" "$scratch/reg-now.log"
[ "$rc" = 0 ] || fail "registration now: exit code $rc"
log_lines "$scratch/reg-now.log" >"$scratch/reg-now.txt"
expect_line 'Will register the file (a DLL/OCX) later.' "$scratch/reg-now.txt"
expect_line 'Registering DLL/OCX: C:\edge\reg\server.dll' "$scratch/reg-now.txt"
expect_no_grep '^Registration failed' "$scratch/reg-now.txt"
install "$scratch/reg" "$scratch/reg-later.log" /COMPONENTS=later
[ "$rc" = 0 ] || fail "registration at logon: exit code $rc"
log_lines "$scratch/reg-later.log" >"$scratch/reg-later.txt"
expect_line 'Delaying registration of all files until the next logon since a restart is needed.' "$scratch/reg-later.txt"
expect_no_grep '^Registering DLL' "$scratch/reg-later.txt"
reg_export 'HKLM\Software\Microsoft\Windows\CurrentVersion\RunOnce' >"$scratch/runonce.reg"
value=$(sed -n 's/^"OrvoSetupRegFile\.0000000001"="\\"\(.*\)\\" \/REG"$/\1/p' "$scratch/runonce.reg")
[ -n "$value" ] || { cat "$scratch/runonce.reg"; fail "no RunOnce value OrvoSetupRegFile.0000000001"; }
# The copy lies in the Windows directory (an administrator's run), marked "OrRS".
[[ "$value" =~ ^C:\\\\windows\\\\ov-[0-9A-V]{5}\.exe$ ]] || fail "the registration copy is $value"
copy=$drive_c/windows/$(basename "${value//\\\\//}")
[ "$(dd if="$copy" bs=1 skip=48 count=4 2>/dev/null)" = OrRS ] || fail "no OrRS mark in $copy"
printf '* List of files to be registered on the next reboot. DO NOT EDIT! *\r\n\r\n[s]C:\\edge\\reg\\server.dll\r\n' \
  >"$scratch/lst.want"
expect_ok cmp "$scratch/lst.want" "${copy%.exe}.lst"
# Without administrative rights: the copy goes to the user's temporary folder,
# the value to HKEY_CURRENT_USER.
install "$scratch/reg" "$scratch/reg-user.log" /COMPONENTS=later /NOTADMIN
[ "$rc" = 0 ] || fail "registration at logon without rights: exit code $rc"
reg_export 'HKCU\Software\Microsoft\Windows\CurrentVersion\RunOnce' >"$scratch/runonce-user.reg"
value=$(sed -n 's/^"OrvoSetupRegFile\.0000000001"="\\"\(.*\)\\" \/REG"$/\1/p' "$scratch/runonce-user.reg")
[[ "$value" =~ ^C:\\\\users\\\\root\\\\Temp\\\\ov-[0-9A-V]{5}\.exe$ ]] || fail "the user's registration copy is '$value'"
echo "ok   registration now and at the next logon"

# --- An encrypted package: the password of "/PASSWORD=" opens the data -------------
cat >"$src/secret.json" <<'EOF'
{
  "Header": {"AppName": "Secret", "AppVerName": "Secret", "AppId": "SecretApp", "DefaultDirName": "C:\\edge\\secret",
             "Options": ["CreateAppDir"]},
  "Password": "open sesame",
  "LanguageEntries": [{"Name": "en", "MessagesFile": "compiler:English.txt"}],
  "FileEntries": [{"Source": "files/v1001.dll", "DestDir": "{app}"}]
}
EOF
build_package "$src/secret.json" "$scratch/secret"
install "$scratch/secret" "$scratch/secret.log" "/PASSWORD=open sesame"
[ "$rc" = 0 ] || fail "an encrypted package: exit code $rc"
expect_ok cmp "$v1001" "$drive_c/edge/secret/v1001.dll"
echo "ok   encrypted package"

# --- Shared files: the count under SharedDLLs ------------------------------------
cat >"$src/shared.json" <<'EOF'
{
  "Header": {"AppName": "Shared", "AppVerName": "Shared", "AppId": "SharedApp", "DefaultDirName": "C:\\edge\\shared",
             "UninstallFilesDir": "{app}", "Options": ["CreateAppDir", "Uninstallable"]},
  "LanguageEntries": [{"Name": "en", "MessagesFile": "compiler:English.txt"}],
  "FileEntries": [{"Source": "files/v1000.dll", "DestName": "{app}\\new.dll", "Options": ["SharedFile"]},
                  {"Source": "files/v1000.dll", "DestName": "{app}\\old.dll", "Options": ["SharedFile"]}]
}
EOF
build_package "$src/shared.json" "$scratch/shared"
mkdir -p "$drive_c/edge/shared"
cp "$v1000" "$drive_c/edge/shared/old.dll"
install "$scratch/shared" "$scratch/shared.log"
[ "$rc" = 0 ] || fail "shared files: exit code $rc"
reg_export 'HKLM\Software\Microsoft\Windows\CurrentVersion\SharedDLLs' >"$scratch/shared.reg"
# A new file counts 1; one that was there without a count counts its earlier user too.
expect_line '"C:\\edge\\shared\\new.dll"=dword:00000001' "$scratch/shared.reg"
expect_line '"C:\\edge\\shared\\old.dll"=dword:00000002' "$scratch/shared.reg"
log_lines "$scratch/shared.log" >"$scratch/shared.txt"
expect_line 'Incrementing shared file count.' "$scratch/shared.txt"
"$pack" inspect "$drive_c/edge/shared/unins000.dat" >"$scratch/shared.json.out"
# Recorded as shared files (0x008), the earlier one as existing before (0x001).
expect_grep '"ExtraData": 8,' "$scratch/shared.json.out"
expect_grep '"ExtraData": 9,' "$scratch/shared.json.out"
echo "ok   shared file counts"

# --- The script's events: RegisterPreviousData raising, NeedRestart -------------
cat >"$src/events.pas" <<'EOF'
procedure RegisterPreviousData(PreviousDataKey: Integer);
begin
  RaiseException('previous data failed');
end;

function NeedRestart(): Boolean;
begin
  Result := True;
end;
EOF
cat >"$src/events.json" <<'EOF'
{
  "Header": {"AppName": "Events", "AppVerName": "Events", "AppId": "EventsApp", "DefaultDirName": "C:\\edge\\events",
             "UninstallFilesDir": "{app}", "Options": ["CreateAppDir", "Uninstallable", "CreateUninstallRegKey"]},
  "Script": "events.pas",
  "LanguageEntries": [{"Name": "en", "MessagesFile": "compiler:English.txt"}],
  "FileEntries": [{"Source": "files/readme.txt", "DestDir": "{app}"}]
}
EOF
build_package "$src/events.json" "$scratch/events"
install "$scratch/events" "$scratch/events.log"
[ "$rc" = 0 ] || fail "a raising RegisterPreviousData: exit code $rc"
log_lines "$scratch/events.log" >"$scratch/events.txt"
expect_line 'RegisterPreviousData raised an exception.' "$scratch/events.txt"
expect_line 'Will restart because NeedRestart returned True.' "$scratch/events.txt"
expect_line 'Installation process succeeded.' "$scratch/events.txt"
reg_export 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\EventsApp_ov1' >"$scratch/events.reg"
expect_line '"NoRepair"=dword:00000001' "$scratch/events.reg"
echo "ok   script events around the uninstall key and the restart"

# --- Data spread over several slices -------------------------------------------
head -c 700000 /dev/urandom >"$src/files/spread.bin"
cat >"$src/slices.json" <<'EOF'
{
  "Header": {"AppName": "Slices", "AppVerName": "Slices", "AppId": "SlicesApp", "DefaultDirName": "C:\\edge\\slices",
             "Options": ["CreateAppDir"]},
  "Compression": {"Method": "stored"},
  "Output": {"Layout": "slices", "SliceSize": 262144},
  "LanguageEntries": [{"Name": "en", "MessagesFile": "compiler:English.txt"}],
  "FileEntries": [{"Source": "files/readme.txt", "DestDir": "{app}"}, {"Source": "files/spread.bin", "DestDir": "{app}"}]
}
EOF
build_package "$src/slices.json" "$scratch/slices"
require_file "$scratch/slices/setup-3.bin"
install "$scratch/slices" "$scratch/slices.log"
[ "$rc" = 0 ] || fail "a package in slices: exit code $rc"
expect_ok cmp "$src/files/spread.bin" "$drive_c/edge/slices/spread.bin"
expect_ok cmp "$src/files/readme.txt" "$drive_c/edge/slices/readme.txt"
echo "ok   data across slices"

# --- Registry options ------------------------------------------------------------
opts='HKCU\Software\Orvo Reg Opts'
wine reg add "$opts\\Gone\\Sub" /v X /d x /f </dev/null >/dev/null 2>&1
wine reg add "$opts" /v Keep /d old /f </dev/null >/dev/null 2>&1
wine reg add "$opts" /v Exp /t REG_EXPAND_SZ /d x /f </dev/null >/dev/null 2>&1
wine reg add "$opts" /v Del /d d /f </dev/null >/dev/null 2>&1
cat >"$src/regopts.json" <<'EOF'
{
  "Header": {"AppName": "RegOpts", "AppVerName": "RegOpts", "AppId": "RegOptsApp", "DefaultDirName": "C:\\edge\\regopts",
             "UninstallFilesDir": "{app}", "Options": ["CreateAppDir", "Uninstallable"]},
  "LanguageEntries": [{"Name": "en", "MessagesFile": "compiler:English.txt"}],
  "RegistryEntries": [
    {"RootKey": "0x80000001", "Subkey": "Software\\Orvo Reg Opts\\Gone", "ValueName": "X", "Typ": 0,
     "Options": ["DeleteKey", "DeleteValue"]},
    {"RootKey": "0x80000001", "Subkey": "Software\\Orvo Reg Opts", "ValueName": "Keep", "ValueData": "new", "Typ": 1,
     "Options": ["CreateValueIfDoesntExist"]},
    {"RootKey": "0x80000001", "Subkey": "Software\\Orvo Reg Opts", "ValueName": "Exp", "ValueData": "y", "Typ": 1,
     "Options": ["PreserveStringType"]},
    {"RootKey": "0x80000001", "Subkey": "Software\\Orvo Reg Opts", "ValueName": "Del", "Typ": 0, "Options": ["DeleteValue"]},
    {"RootKey": "0x80000001", "Subkey": "Software\\Orvo Reg Opts", "ValueName": "Clear", "ValueData": "c", "Typ": 1,
     "Options": ["UninsClearValue", "UninsDeleteEntireKeyIfEmpty"]},
    {"RootKey": "0x80000001", "Subkey": "Software\\Orvo Reg Opts", "ValueName": "Rem", "ValueData": "r", "Typ": 1,
     "Options": ["UninsDeleteValue"]}
  ]
}
EOF
build_package "$src/regopts.json" "$scratch/regopts"
install "$scratch/regopts" "$scratch/regopts.log"
[ "$rc" = 0 ] || fail "registry options: exit code $rc"
reg_export "$opts" >"$scratch/regopts.reg"
expect_no_grep 'Gone' "$scratch/regopts.reg"
expect_line '"Keep"="old"' "$scratch/regopts.reg"
expect_line '"Exp"=hex(2):79,00,00,00' "$scratch/regopts.reg"
expect_no_grep '^"Del"' "$scratch/regopts.reg"
expect_line '"Clear"="c"' "$scratch/regopts.reg"
"$pack" inspect "$drive_c/edge/regopts/unins000.dat" >"$scratch/regopts.json.out"
types=$(grep -o '"Type": "utReg[a-zA-Z]*"' "$scratch/regopts.json.out" | sed 's/"Type": //; s/"//g' | tr '\n' ' ')
expect_eq "$types" "utRegRemoveKeyIfEmpty utRegEmptyValue utRegRemoveValue " "registry records"
expect_grep '"ExtraData": -2147483647,' "$scratch/regopts.json.out"
echo "ok   registry options"
