#!/usr/bin/env bash
# The partner toolbar through the real wizard, walked by the GUI driver with
# the offer's box checked (the remembered choice): an installer the package
# carries is started hidden after the files, with its quoted path and the
# switches, and "offered-installed" is recorded; an installer downloaded from
# the local test server that this build cannot verify (it names no publisher)
# is deleted without running, the failure dialog shows, and
# "offered-notinstalled" is recorded. Both runs end with exit code 0 and are
# removed again.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/scripts/lib/checks.sh"
build=${ORVO_BUILD:-$here/build}
export ORVO_BUILD_DIR=$build/win32
pack=$build/native/tools/pack/orvo-pack
gtapi=$build/win32/tests/vendor/gtapi
walker=$build/win32/tests/wizard/toolbarwalk/toolbar_walk.exe
fake=$build/win32/tests/vendor/toolbar/orvo-fake-toolbar.exe
signed=$build/win32/tests/vendor/toolbar/signed/signed.exe
require_file "$pack" "$build/win32/src/setup/orvosetup.exe" "$gtapi/answers/gtapi.dll" "$walker" "$fake" "$signed"
work=$build/win32/toolbar-walk-test
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
. "$here/scripts/wine-env.sh" "$build/win32"
orvo_wine_prefix
export ORVO_GTAPI_ANSWER="True 0"

package() { # name url packaged-languages
  python3 - "$here/examples/demo/demo.json" "$work/$1.json" "$@" <<'PY'
import json, sys
p = json.load(open(sys.argv[1]))
name, url, packaged = sys.argv[3:6]
p["Header"]["AppId"] = "OrvoToolbarWalk"
p["Header"]["ToolbarOfferEnabled"] = True
p["Header"]["ToolbarDownloadLanguages"] = "en;de"
p["Header"]["ToolbarPackagedLanguages"] = packaged
p["Header"]["ToolbarInstallerURLNT"] = url
p["Header"]["ToolbarOfferImage"] = "banner-<lang_name>.jpg"
p["Output"]["BaseFilename"] = name
p["Script"] = "script.pas"
p["FileEntries"].append({"Source": "answers/gtapi.dll", "DestName": "{tmp}\\gtapi.dll", "Options": ["DontCopy"]})
p["FileEntries"].append({"Source": "banner-en.jpg", "DestName": "{tmp}\\banner-en.jpg", "Options": ["DontCopy"]})
if packaged:
    p["FileEntries"].append({"Source": "GoogleToolbarInstaller_en.exe",
                             "DestName": "{tmp}\\GoogleToolbarInstaller_en.exe", "Options": ["DontCopy"]})
json.dump(p, open(sys.argv[2], "w"), indent=1)
PY
  expect_ok "$pack" build "$work/$1.json" -o "$work/out" >"$work/$1.pack.out" 2>&1
}
info() { wine reg query 'HKCU\Software\Vexil\Phone\UI' /v InstallInfo </dev/null 2>/dev/null | tr -d '\r' | sed -n 's/.*InstallInfo *REG_SZ *//p'; }
remember_checked() {
  wine reg add 'HKCU\Software\Vexil\Toolbars\Installer' /v GTDefault /t REG_DWORD /d 1 /f </dev/null >/dev/null 2>&1
  wine reg delete 'HKCU\Software\Vexil\Phone\UI' /v InstallInfo /f </dev/null >/dev/null 2>&1 || true
}
forget() {
  wine reg delete 'HKCU\Software\Vexil\Toolbars\Installer' /f </dev/null >/dev/null 2>&1 || true
  wine reg delete 'HKCU\Software\Vexil\Phone\UI' /v InstallInfo /f </dev/null >/dev/null 2>&1 || true
}
drive_c=$WINEPREFIX/drive_c
walk() { # name (installs to C:\Orvo Toolbar Walk)
  rm -f "$work/$1.log" "$work/record.txt"
  ORVO_TB_SETUP=$(winpath "$work/out/$1.exe") ORVO_TB_LOG=$(winpath "$work/$1.log") ORVO_TB_DIR='C:\Orvo Toolbar Walk' \
    ORVO_TOOLBAR_RECORD=$(winpath "$work/record.txt") ORVO_TB_FAILURE=${failure:-0} \
    expect_ok "$here/scripts/wine-run.sh" "$walker" >"$work/$1.walk.out" 2>&1
  tr -d '\r' <"$work/$1.log" >"$work/$1.lf.log"
}
uninstall() {
  local log=$work/uninstall.log
  rm -f "$log"
  expect_code 0 "$here/scripts/wine-run.sh" "$drive_c/Orvo Toolbar Walk/unins000.exe" /VERYSILENT /SUPPRESSMSGBOXES \
    "/LOG=$(winpath "$log")" >"$log.out" 2>&1
  for _ in $(seq 1 150); do grep -q 'Log closed\.' "$log" 2>/dev/null && break; sleep 0.1; done
  expect_grep 'Removed all\? Yes' "$log"
}

if [ "${1:-}" = --with-server ]; then
  # Inside run_with_server.py: the download from the local server.
  cp "$signed" "$build/win32/toolbar-walk-test/server/serve/GoogleToolbarInstaller_en.exe"
  package download "$ORVO_VENDOR_UI_SERVER/dl/file/GoogleToolbarInstaller_<lang_name>.exe" ""
  remember_checked
  failure=1 walk download
  [ "$(info)" = "google-toolbar:offered-notinstalled" ] || fail "download: InstallInfo is '$(info)'"
  expect_grep 'Google Toolbar: the downloaded installer ".*GoogleToolbarInstaller_en.exe" is not run and was deleted: this build names no publisher for it\.' "$work/download.lf.log"
  expect_grep 'request /dl/file/GoogleToolbarInstaller_en.exe' "$build/win32/toolbar-walk-test/server/records.txt"
  [ ! -e "$work/record.txt" ] || fail "download: the refused installer ran: $(cat "$work/record.txt")"
  uninstall
  forget
  exit 0
fi

rm -rf "$work"; mkdir -p "$work/answers"
cp -r "$here/examples/demo/files" "$work/files"
cp "$gtapi/answers/gtapi.dll" "$work/answers/gtapi.dll"
cp "$fake" "$work/GoogleToolbarInstaller_en.exe"
convert -size 401x65 gradient:'#3366cc-#ffffff' "$work/banner-en.jpg"
cp "$here/tests/scripts/lib/vendor-functions.pas" "$work/script.pas"

# The packaged installer: started hidden, quoted, after the files.
package packaged "http://127.0.0.1:9/GoogleToolbarInstaller_<lang_name>.exe" "en;de"
remember_checked
walk packaged
[ "$(info)" = "google-toolbar:offered-installed" ] || fail "packaged: InstallInfo is '$(info)'"
for _ in $(seq 1 50); do if [ -s "$work/record.txt" ]; then break; fi; sleep 0.1; done
require_file "$work/record.txt"
expect_grep '^"C:\\.*\\GoogleToolbarInstaller_en\.exe" /q /-b /r:B\|show=0$' "$work/record.txt"
expect_grep 'Installation process succeeded\.' "$work/packaged.lf.log"
uninstall
forget

# The download, through the local test server.
expect_ok python3 "$here/tests/vendor/http/run_with_server.py" "$work/server" bash "$0" --with-server \
  >"$work/server.out" 2>&1
echo "toolbar_walk: all cases passed"
