#!/usr/bin/env bash
# A package whose InitializeSetup calls support functions: it builds with
# orvo-pack against the declaration table, and under Wine the engine writes the
# registry value, logs the Windows version and unloads the DLL it imported;
# with Wine's per-program Windows version set to Windows 98 the same script
# sees 4.10.2222 and the 9x platform. A script calling an undeclared function
# does not build.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${ORVO_BUILD:-$here/build}
. "$here/tests/scripts/lib/checks.sh"
pack=$build/native/tools/pack/orvo-pack
work=$build/win32/script-package-test
rm -rf "$work"; mkdir -p "$work"
require_file "$pack" "$build/win32/src/setup/orvosetup.exe"
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
. "$here/scripts/wine-env.sh" "$build/win32"
orvo_wine_prefix

cp -r "$here/examples/demo/files" "$work/files"
sed -e 's/"BaseFilename": "setup"/"BaseFilename": "scriptpkg"/' \
    -e 's/"AppId": "OrvoDemo"/"AppId": "OrvoScriptPackage"/' \
    -e 's/"DefaultDirName": "{pf}\\\\Orvo Demo"/"DefaultDirName": "{pf}\\\\Orvo Script Package"/' \
    -e 's|"Compression":|"Script": "setup.pas",\n  "Compression":|' "$here/examples/demo/demo.json" >"$work/pkg.json"
cat >"$work/setup.pas" <<'PAS'
function GetTickCount: Cardinal;
  external 'GetTickCount@kernel32.dll stdcall';

function InitializeSetup: Boolean;
begin
  Log('Script Windows version: ' + GetWindowsVersionString);
  if UsingWinNT then Log('Script platform: NT') else Log('Script platform: 9x');
  if not RegWriteStringValue(HKEY_CURRENT_USER, 'Software\OrvoScriptPackage', 'WindowsVersion', GetWindowsVersionString) then
    Log('Script registry write failed');
  if GetTickCount > 0 then Log('Script DLL call done');
  UnloadDLL('kernel32.dll');
  Log('Script DLL unloaded');
  Result := True;
end;
PAS
# Without this edition's required events the package builds with a warning
# naming each of them; with them appended it builds without one.
expect_ok "$pack" build "$work/pkg.json" -o "$work/out" >"$work/pack.out" 2>&1
expect_grep -F 'warning: '"$work"'/setup.pas: the script has no "KillVexil"' "$work/pack.out"
expect_grep -F 'the script has no "GetDetailedVersion"' "$work/pack.out"
cat "$here/tests/scripts/lib/vendor-functions.pas" >>"$work/setup.pas"
expect_ok "$pack" build "$work/pkg.json" -o "$work/out" >"$work/pack.out" 2>&1
expect_no_grep 'warning: ' "$work/pack.out"
engine=$work/out/scriptpkg.exe
require_file "$engine"

# Each run installs; its uninstaller removes it again, so later tests find
# the prefix as it was.
app_dir="$WINEPREFIX/drive_c/Program Files/Orvo Script Package"
run() { # log
  local rc=0
  "$here/scripts/wine-run.sh" "$engine" /VERYSILENT /SUPPRESSMSGBOXES "/LOG=$(winpath "$1.crlf")" >"$1.out" 2>&1 || rc=$?
  echo "$rc" >"$1.rc"
  if [ -f "$1.crlf" ]; then tr -d '\r' <"$1.crlf" >"$1"; fi
  expect_eq "$rc" 0 "exit code of the run logged in $1"
  expect_ok "$here/scripts/wine-run.sh" "$app_dir/unins000.exe" /VERYSILENT /SUPPRESSMSGBOXES \
    "/LOG=$(winpath "$1.uninstall")" >"$1.uninstall.out" 2>&1
  # The first phase ends when signalled; the second goes on until its log closes.
  for _ in $(seq 1 150); do grep -q 'Log closed\.' "$1.uninstall" 2>/dev/null && break; sleep 0.1; done
  expect_grep 'Removed all\? Yes' "$1.uninstall"
  if [ -e "$app_dir" ]; then fail "the uninstaller of $1 left $app_dir behind"; fi
}

wine reg delete 'HKCU\Software\OrvoScriptPackage' /f >/dev/null 2>&1 || true
wine reg delete 'HKCU\Software\Wine\AppDefaults\scriptpkg.exe' /f >/dev/null 2>&1 || true
run "$work/nt.log"
require_file "$work/nt.log"
expect_grep '^[0-9 :-]{19}   Script Windows version: [0-9]+\.[0-9]{2}\.[0-9]+$' "$work/nt.log"
expect_grep 'Script platform: NT$' "$work/nt.log"
expect_grep 'Script DLL call done$' "$work/nt.log"
expect_grep 'Script DLL unloaded$' "$work/nt.log"
expect_no_grep 'Script registry write failed' "$work/nt.log"
logged=$(sed -n 's/.*Script Windows version: //p' "$work/nt.log")
# a missing value makes reg fail; the check below then says what was found
wine reg query 'HKCU\Software\OrvoScriptPackage' /v WindowsVersion >"$work/nt.reg" 2>&1 || echo "reg query: exit $?" >>"$work/nt.reg"
expect_grep "WindowsVersion[[:space:]]+REG_SZ[[:space:]]+$logged" "$work/nt.reg"

# Windows 98 for this program only.
wine reg add 'HKCU\Software\Wine\AppDefaults\scriptpkg.exe' /v Version /d win98 /f >/dev/null 2>&1
run "$work/98.log"
wine reg delete 'HKCU\Software\Wine\AppDefaults\scriptpkg.exe' /f >/dev/null 2>&1
expect_grep 'Script Windows version: 4\.10\.2222$' "$work/98.log"
expect_grep 'Script platform: 9x$' "$work/98.log"
wine reg query 'HKCU\Software\OrvoScriptPackage' /v WindowsVersion >"$work/98.reg" 2>&1 || echo "reg query: exit $?" >>"$work/98.reg"
expect_grep 'WindowsVersion[[:space:]]+REG_SZ[[:space:]]+4\.10\.2222' "$work/98.reg"
wine reg delete 'HKCU\Software\OrvoScriptPackage' /f >/dev/null 2>&1

# A call the engine does not declare stops the build.
printf 'function InitializeSetup: Boolean;\nbegin\n  Result := NoSuchSupportFunction(1);\nend;\n' >"$work/setup.pas"
expect_code 1 "$pack" build "$work/pkg.json" -o "$work/bad" >"$work/bad.out" 2>&1
expect_grep "setup.pas\(3:13\): Error: Unknown identifier 'NoSuchSupportFunction'" "$work/bad.out"
echo ok
