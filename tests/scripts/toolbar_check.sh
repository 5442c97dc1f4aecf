#!/usr/bin/env bash
# The partner toolbar's compatibility check at setup start, with packages that
# carry the test's stand-in "gtapi.dll" (its answer chosen through
# ORVO_GTAPI_ANSWER, each call recorded in ORVO_GTAPI_CALLS), one without the
# export, a file that is no library, and none at all; "/NOGOOGLE" and a package
# without the offer never ask. A very silent walk shows the offer page (the
# script logs each page) and stores the check box as "GTDefault"; the
# script's NextButtonClick keeps the ready page, so nothing is installed.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/scripts/lib/checks.sh"
build=${ORVO_BUILD:-$here/build}
export ORVO_BUILD_DIR=$build/win32
pack=$build/native/tools/pack/orvo-pack
gtapi=$build/win32/tests/vendor/gtapi
require_file "$pack" "$build/win32/src/setup/orvosetup.exe" "$gtapi/answers/gtapi.dll" "$gtapi/noexport/gtapi.dll"
work=$build/win32/toolbar-check-test
rm -rf "$work"; mkdir -p "$work"
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
. "$here/scripts/wine-env.sh" "$build/win32"
orvo_wine_prefix

cp -r "$here/examples/demo/files" "$work/files"
mkdir -p "$work/answers" "$work/noexport" "$work/notadll"
cp "$gtapi/answers/gtapi.dll" "$work/answers/gtapi.dll"
cp "$gtapi/noexport/gtapi.dll" "$work/noexport/gtapi.dll"
echo "This is no library." >"$work/notadll/gtapi.dll"
convert -size 401x65 gradient:'#3366cc-#ffffff' "$work/banner-en.jpg"
cat >"$work/walk.pas" <<'PAS'
procedure CurPageChanged(CurPageID: Integer);
begin
  Log('Page ' + IntToStr(CurPageID));
end;

function NextButtonClick(CurPageID: Integer): Boolean;
begin
  Result := CurPageID <> wpReady;
end;
PAS
cat "$here/tests/scripts/lib/vendor-functions.pas" >>"$work/walk.pas"

package() { # name gtapi-folder(or "none") offer(0|1)
  python3 - "$here/examples/demo/demo.json" "$work/$1.json" "$1" "$2" "$3" <<'PY'
import json, sys
p = json.load(open(sys.argv[1]))
name, lib, offer = sys.argv[3], sys.argv[4], sys.argv[5] == "1"
p["Header"]["AppId"] = "OrvoToolbarCheck"
p["Header"]["ToolbarOfferEnabled"] = offer
p["Header"]["ToolbarDownloadLanguages"] = "en;de"
p["Header"]["ToolbarOfferImage"] = "banner-<lang_name>.jpg"
p["Output"]["BaseFilename"] = name
p["Script"] = "walk.pas"
if lib != "none":
    p["FileEntries"].append({"Source": lib + "/gtapi.dll", "DestName": "{tmp}\\gtapi.dll", "Options": ["DontCopy"]})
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
choice_key='HKCU\Software\Vexil\Toolbars\Installer'
forget_choice() { wine reg delete "$choice_key" /f </dev/null >/dev/null 2>&1 || true; }
calls=$work/gtapi-calls.txt
export ORVO_GTAPI_CALLS
ORVO_GTAPI_CALLS=$(winpath "$calls")

package answers answers 1
package noexport noexport 1
package notadll notadll 1
package nolib none 1
package disabled answers 0
require_file "$work/out/answers.exe" "$work/out/nolib.exe" "$work/out/disabled.exe"

# Offered: the page follows the welcome page's Next (the license page is
# skipped in silent runs) and leaving it stores the unchecked box of a wizard
# that was never shown.
forget_choice
rm -f "$calls"
ORVO_GTAPI_ANSWER="True 0" expect_code 1 run "$work/offered.log" answers
expect_grep '^.{22}ToolbarCompatibilityCheck: Result = True, Reasons = 0$' "$work/offered.log"
expect_grep '^ToolbarCompatibilityCheck True 0' "$calls"
expect_grep '^.{22}Page 15$' "$work/offered.log"
expect_grep '^.{22}Page 10$' "$work/offered.log"
expect_no_grep 'Cannot load the picture|was not found' "$work/offered.log"
wine reg query "$choice_key" /v GTDefault </dev/null >"$work/choice.txt" 2>&1
expect_grep 'GTDefault +REG_DWORD +0x0' "$work/choice.txt"
# The reasons of a refusal are logged as a decimal number; no page.
forget_choice
ORVO_GTAPI_ANSWER="False 17" expect_code 1 run "$work/refused.log" answers
expect_grep '^.{22}ToolbarCompatibilityCheck: Result = False, Reasons = 17$' "$work/refused.log"
expect_no_grep '^.{22}Page 15$' "$work/refused.log"
expect_grep '^.{22}Page 10$' "$work/refused.log"
wine reg query "$choice_key" /v GTDefault </dev/null >"$work/choice.txt" 2>&1 || true
expect_no_grep 'GTDefault' "$work/choice.txt"
ORVO_GTAPI_ANSWER="False 2147483648" expect_code 1 run "$work/bit31.log" answers
expect_grep '^.{22}ToolbarCompatibilityCheck: Result = False, Reasons = -2147483648$' "$work/bit31.log"
# "/NOGOOGLE" and a package without the offer: the library is never asked.
for case in "nogoogle answers /NOGOOGLE" "disabled disabled"; do
  set -- $case
  rm -f "$calls"
  ORVO_GTAPI_ANSWER="True 0" expect_code 1 run "$work/$1.log" "$2" ${3:-}
  expect_no_grep 'ToolbarCompatibilityCheck' "$work/$1.log"
  expect_no_grep '^.{22}Page 15$' "$work/$1.log"
  expect_grep '^.{22}Page 10$' "$work/$1.log"
  [ ! -e "$calls" ] || fail "$1: the compatibility library was called"
done
# A library without the export, and a file that is no library: not offered.
expect_code 1 run "$work/noexport.log" noexport
expect_grep '^.{22}ToolbarCompatibilityCheck: Can`t find function "ToolbarCompatibilityCheck"$' "$work/noexport.log"
expect_no_grep '^.{22}Page 15$' "$work/noexport.log"
expect_code 1 run "$work/notadll.log" notadll
expect_grep '^.{22}ToolbarCompatibilityCheck: gtapi.dll not found\.$' "$work/notadll.log"
expect_no_grep '^.{22}Page 15$' "$work/notadll.log"
# A package that enables the offer without the library cannot start.
expect_code 1 run "$work/nolib.log" nolib
expect_grep 'ExtractTemporaryFile: The file "gtapi.dll" was not found' "$work/nolib.log"
expect_no_grep '^.{22}Page ' "$work/nolib.log"
forget_choice
echo "toolbar_check: all cases passed"
