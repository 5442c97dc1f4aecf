#!/usr/bin/env bash
# The partner toolbar's installation step in whole very silent setup runs of a
# package that carries the test's stand-in "gtapi.dll": the outcome stored as
# "InstallInfo" under HKCU\Software\Vexil\Phone\UI after the installation
# proper (a refusal with its reasons; an offer whose box a silent walk leaves
# unchecked), none at all for "/NOGOOGLE" or a package without the offer, and
# the exit code 0 in each case. Each installation is removed again.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/scripts/lib/checks.sh"
build=${ORVO_BUILD:-$here/build}
export ORVO_BUILD_DIR=$build/win32
pack=$build/native/tools/pack/orvo-pack
gtapi=$build/win32/tests/vendor/gtapi
require_file "$pack" "$build/win32/src/setup/orvosetup.exe" "$gtapi/answers/gtapi.dll"
work=$build/win32/toolbar-install-test
rm -rf "$work"; mkdir -p "$work"
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
. "$here/scripts/wine-env.sh" "$build/win32"
orvo_wine_prefix

cp -r "$here/examples/demo/files" "$work/files"
mkdir -p "$work/answers"
cp "$gtapi/answers/gtapi.dll" "$work/answers/gtapi.dll"
convert -size 401x65 gradient:'#3366cc-#ffffff' "$work/banner-en.jpg"
cat >"$work/script.pas" <<'PAS'
procedure CurStepChanged(CurStep: Integer);
begin
  Log('Step ' + IntToStr(CurStep));
end;
PAS
cat "$here/tests/scripts/lib/vendor-functions.pas" >>"$work/script.pas"

package() { # name offer(0|1)
  python3 - "$here/examples/demo/demo.json" "$work/$1.json" "$1" "$2" <<'PY'
import json, sys
p = json.load(open(sys.argv[1]))
name, offer = sys.argv[3], sys.argv[4] == "1"
p["Header"]["AppId"] = "OrvoToolbarInstall"
p["Header"]["DefaultDirName"] = "{pf}\\Orvo Toolbar Install"
p["Header"]["DefaultGroupName"] = "Orvo Toolbar Install"
p["Header"]["ToolbarOfferEnabled"] = offer
p["Header"]["ToolbarDownloadLanguages"] = "en;de"
p["Header"]["ToolbarOfferImage"] = "banner-<lang_name>.jpg"
# Never fetched: a silent walk leaves the offer's box unchecked.
p["Header"]["ToolbarInstallerURLNT"] = "http://127.0.0.1:9/GoogleToolbarInstaller_<lang_name>.exe"
p["Output"]["BaseFilename"] = name
p["Script"] = "script.pas"
p["FileEntries"].append({"Source": "answers/gtapi.dll", "DestName": "{tmp}\\gtapi.dll", "Options": ["DontCopy"]})
p["FileEntries"].append({"Source": "banner-en.jpg", "DestName": "{tmp}\\banner-en.jpg", "Options": ["DontCopy"]})
json.dump(p, open(sys.argv[2], "w"), indent=1)
PY
  expect_ok "$pack" build "$work/$1.json" -o "$work/out" >"$work/$1.pack.out" 2>&1
}
run() { # log package args...
  local log=$1 pkg=$2; shift 2
  rm -f "$log" "$log.crlf"
  local rc=0
  "$here/scripts/wine-run.sh" "$work/out/$pkg.exe" /VERYSILENT /SUPPRESSMSGBOXES "$@" \
    "/LOG=$(winpath "$log.crlf")" >"$log.out" 2>&1 || rc=$?
  if [ -f "$log.crlf" ]; then tr -d '\r' <"$log.crlf" >"$log"; fi
  return "$rc"
}
drive_c=$WINEPREFIX/drive_c
app=$(ls -d "$drive_c"/Program\ Files 2>/dev/null | head -n 1)/Orvo\ Toolbar\ Install
uninstall() {
  local log=$work/uninstall.log
  rm -f "$log"
  expect_code 0 "$here/scripts/wine-run.sh" "$app/unins000.exe" /VERYSILENT /SUPPRESSMSGBOXES \
    "/LOG=$(winpath "$log")" >"$log.out" 2>&1
  for _ in $(seq 1 150); do grep -q 'Log closed\.' "$log" 2>/dev/null && break; sleep 0.1; done
  expect_grep 'Removed all\? Yes' "$log"
}
info_key='HKCU\Software\Vexil\Phone\UI'
forget_info() { wine reg delete "$info_key" /v InstallInfo /f </dev/null >/dev/null 2>&1 || true; }
info() { wine reg query "$info_key" /v InstallInfo </dev/null 2>/dev/null | tr -d '\r' | sed -n 's/.*InstallInfo *REG_SZ *//p'; }
# The outcome is recorded after the installation proper and before the step
# after it is announced.
expect_order() { # log
  local done_at rec_at post_at
  done_at=$(grep -n 'Installation process succeeded\.' "$1" | head -n 1 | cut -d: -f1)
  rec_at=$(grep -n 'Google Toolbar: recorded' "$1" | head -n 1 | cut -d: -f1)
  post_at=$(grep -n 'Step 2$' "$1" | head -n 1 | cut -d: -f1)
  if [ -z "$done_at" ] || [ -z "$rec_at" ] || [ -z "$post_at" ]; then fail "$1: a step is missing from the log"; fi
  if [ "$done_at" -ge "$rec_at" ] || [ "$rec_at" -ge "$post_at" ]; then
    fail "$1: the outcome is not recorded between the installation and the step after it"
  fi
}

package offer 1
package disabled 0
require_file "$work/out/offer.exe" "$work/out/disabled.exe"

# Refused by the compatibility check: "notoffered" and the reasons in bit order.
forget_info
ORVO_GTAPI_ANSWER="False 17" expect_code 0 run "$work/refused.log" offer
[ "$(info)" = "google-toolbar:notoffered;toolbarpresent;iebelowminversion" ] || fail "refused: InstallInfo is '$(info)'"
expect_order "$work/refused.log"
uninstall
# Offered, the box left unchecked: no download, "offered-notinstalled".
forget_info
ORVO_GTAPI_ANSWER="True 0" expect_code 0 run "$work/unchecked.log" offer
[ "$(info)" = "google-toolbar:offered-notinstalled" ] || fail "unchecked: InstallInfo is '$(info)'"
expect_no_grep 'Download of|downloaded installer' "$work/unchecked.log"
expect_order "$work/unchecked.log"
uninstall
# "/NOGOOGLE" and a package without the offer record nothing.
for case in "nogoogle offer /NOGOOGLE" "disabled disabled"; do
  set -- $case
  forget_info
  ORVO_GTAPI_ANSWER="False 17" expect_code 0 run "$work/$1.log" "$2" ${3:-}
  [ -z "$(info)" ] || fail "$1: InstallInfo is '$(info)'"
  expect_no_grep 'Google Toolbar' "$work/$1.log"
  uninstall
done
forget_info
wine reg delete 'HKCU\Software\Vexil\Toolbars\Installer' /f </dev/null >/dev/null 2>&1 || true
echo "toolbar_install: all cases passed"
