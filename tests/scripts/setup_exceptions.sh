#!/usr/bin/env bash
# Whole-program test of the application's exception display under Wine: a
# package built with orvo-pack whose script raises in a component's Check.
# Silent with suppression, the failure is logged ("Exception message:", the
# suppressed box with the text and its period) and setup goes on without the
# component; shown, the box carries the application title as its caption.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${ORVO_BUILD:-$here/build}
. "$here/tests/scripts/lib/checks.sh"
export ORVO_BUILD_DIR=$build/win32
pack=$build/native/tools/pack/orvo-pack
watch=$build/win32/tests/setup/boxwatch/orvo_boxwatch.exe
require_file "$pack" "$watch" "$build/win32/src/setup/orvosetup.exe"
work=$build/win32/setup-exceptions-test
rm -rf "$work"; mkdir -p "$work"
winpath() { local p=${1//\//\\}; echo "Z:$p"; }

cat >"$work/failing.iss" <<'PAS'
function FailingCheck(Reason: String): Boolean;
begin
  RaiseException('Check failed on purpose: ' + Reason);
  Result := True;
end;

function PassingCheck: Boolean;
begin
  Result := True;
end;

PAS
cat "$here/tests/scripts/lib/vendor-functions.pas" >>"$work/failing.iss"
cat >"$work/failing.json" <<'JSON'
{
  "Header": {"AppName": "Orvo Check Test", "AppVerName": "Orvo Check Test 1.0", "AppId": "OrvoCheckTest",
             "DefaultDirName": "{pf}\\Orvo Check Test", "PrivilegesRequired": 0},
  "Compression": {"Method": "stored"},
  "Output": {"Layout": "slices", "BaseFilename": "setup"},
  "Script": "failing.iss",
  "LanguageEntries": [{"Name": "en", "MessagesFile": "compiler:English.txt"}],
  "TypeEntries": [{"Name": "full", "Description": "Full installation", "Typ": 1}],
  "ComponentEntries": [
    {"Name": "main", "Description": "Program files", "Types": "full", "Check": "PassingCheck"},
    {"Name": "extras", "Description": "Extras", "Types": "full", "Check": "FailingCheck('no extras')"}
  ]
}
JSON
expect_ok "$pack" build "$work/failing.json" -o "$work/pkg" >"$work/pack.out" 2>&1
require_file "$work/pkg/setup.exe" "$work/pkg/setup-0.bin"

# Silent, boxes suppressed: nothing is shown (a shown box would never be
# answered here, so the run would not end), the log has the display's lines.
rc=0
timeout 120 "$here/scripts/wine-run.sh" "$work/pkg/setup.exe" /VERYSILENT /SUPPRESSMSGBOXES \
  "/LOG=$(winpath "$work/silent.log")" >"$work/silent.out" 2>&1 || rc=$?
[ "$rc" = 0 ] || fail "silent run: exit code $rc (want 0: the package installs nothing and succeeds)"
tr -d '\r' <"$work/silent.log" | cut -c23- >"$work/silent.txt"
expect_grep '^Exception message:$' "$work/silent.txt"
# The lines of the display, in order: the log line, the suppressed box and its text.
grep -A4 '^Exception message:$' "$work/silent.txt" >"$work/display.txt"
expect_ok diff - "$work/display.txt" <<'TXT'
Exception message:
Defaulting to OK for suppressed message box (OK):
Internal error: Expression error 'Runtime Error (at 0:3):

Check failed on purpose: no extras.'
TXT
expect_grep '^Installation process succeeded\.$' "$work/silent.txt"
[ "$(grep -c '^Exception message:$' "$work/silent.txt")" = 1 ] || fail "the failing Check was reported more than once"

# Shown: the box's caption is the application title (message "Setup" of the
# active language), not the error caption of the last-resort report. Silent
# without suppression: the box shows, and the wizard then walks by itself.
expect_ok timeout 120 "$here/scripts/wine-run.sh" "$watch" "$(winpath "$work/pkg/setup.exe")" /SILENT \
  "/LOG=$(winpath "$work/shown.log")" >"$work/shown.out" 2>&1
tr -d '\r' <"$work/shown.out" >"$work/shown.txt"
expect_ok diff - "$work/shown.txt" <<'TXT'
caption: Setup
text: Internal error: Expression error 'Runtime Error (at 0:3):
text: 
text: Check failed on purpose: no extras.'
exit: 0
TXT
tr -d '\r' <"$work/shown.log" | cut -c23- >"$work/shown-log.txt"
expect_grep '^Message box \(OK\):$' "$work/shown-log.txt"
expect_grep '^User chose OK\.$' "$work/shown-log.txt"
echo "setup_exceptions: all cases passed"
