#!/usr/bin/env bash
# The test debugger attached to Setup: a package built by orvo-pack whose
# InitializeSetup pauses at a line, is stepped over, has "{tmp}" and a global
# variable evaluated, raises and catches a script error and ends. The record
# shows hello, log lines, the temporary folder, the pause, the step, the
# evaluations, the exception notice and goodbye in that order; requests
# forged by another process are not answered, and malformed ones get the
# failure result.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${ORVO_BUILD:-$here/build}
. "$here/tests/scripts/lib/checks.sh"
pack=$build/native/tools/pack/orvo-pack
debugger=$build/win32/tests/script/debugger/orvo-testdebugger.exe
work=$build/win32/debugger-test
rm -rf "$work"; mkdir -p "$work"
require_file "$pack" "$build/win32/src/setup/orvosetup.exe" "$debugger"
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
. "$here/scripts/wine-env.sh" "$build/win32"
orvo_wine_prefix

cp -r "$here/examples/demo/files" "$work/files"
sed -e 's/"BaseFilename": "setup"/"BaseFilename": "dbgpkg"/' \
    -e 's/"AppId": "OrvoDemo"/"AppId": "OrvoDebuggerTest"/' \
    -e 's|"Compression":|"Script": "setup.pas",\n  "Compression":|' "$here/examples/demo/demo.json" >"$work/pkg.json"
# Line numbers matter: the debugger's script below breaks at line 6.
cat >"$work/setup.pas" <<'PAS'
var
  Counter: Integer;
function InitializeSetup: Boolean;
begin
  Counter := 41;
  Counter := Counter + 1;
  Log('Counter is ' + IntToStr(Counter));
  try
    RaiseException('Deliberate failure');
  except
    Log('Caught: ' + GetExceptionMessage);
  end;
  Result := False;
end;
PAS
expect_ok "$pack" build "$work/pkg.json" -o "$work/out" >"$work/pack.out" 2>&1
require_file "$work/out/dbgpkg.exe" "$work/out/dbgpkg.debuginfo"

cat >"$work/debug.txt" <<EOF2
debuginfo $(winpath "$work/out/dbgpkg.debuginfo")
break 6
eval-const {tmp}
eval-var 0 0 0
eval-raw 100
eval-raw 148
eval-const {code:Anything}
forge
step-over
eval-var 0 0 0
continue
EOF2

# InitializeSetup returning False ends Setup with exit code 1, which the
# debugger passes on.
expect_code 1 "$here/scripts/wine-run.sh" "$debugger" "$(winpath "$work/record.crlf")" "$(winpath "$work/debug.txt")" \
  "$(winpath "$work/out/dbgpkg.exe")" /VERYSILENT /SUPPRESSMSGBOXES "/LOG=$(winpath "$work/setup.crlf")" \
  >"$work/debugger.out" 2>&1
require_file "$work/record.crlf" "$work/setup.crlf"
tr -d '\r' <"$work/record.crlf" >"$work/record"
tr -d '\r' <"$work/setup.crlf" >"$work/setup.log"
expect_grep '^engine exit 1$' "$work/record"

# The order of the session's events.
order() { # pattern...: each must appear after the one before
  local from=0 n pat
  for pat in "$@"; do
    n=$(tail -n +"$((from + 1))" "$work/record" | grep -n -m1 -E -- "$pat" | cut -d: -f1 || true)
    if [ -z "$n" ]; then fail "record: \"$pat\" missing after line $from"; return; fi
    from=$((from + n))
  done
}
order '^hello setup$' '^debuginfo sent result=1$' '^data 703 Setup version: ' '^data 704 [A-Z]:\\' \
  '^line 6 pause$' '^data 700 [A-Z]:\\.*\\' '^eval-const \{tmp\} result=1$' \
  '^data 700 Counter = 41$' '^eval-var 0 0 0 result=1$' \
  '^eval-raw 100 result=2$' '^eval-raw 148 result=2$' \
  '^data 700 (Internal error: )?Cannot evaluate "code" constant because of possible side effects$' '^eval-const \{code:Anything\} result=2$' \
  '^forge answered=0$' '^step-over$' '^step 7 pause$' \
  '^data 700 Counter = 42$' '^continue$' '^data 703 Counter is 42$' \
  '^data 701 .*Deliberate failure' '^exception 9$' '^data 703 Caught: Deliberate failure$' \
  '^data 703 InitializeSetup returned False; aborting\.$' '^data 704 $' '^goodbye$' '^engine exit 1$'
# The temporary folder reported is the one {tmp} expands to.
tmp_created=$(sed -n 's/^data 704 \(.\+\)$/\1/p' "$work/record" | head -1)
expect_grep "^data 700 $(printf '%s' "$tmp_created" | sed 's/[][\\.^$*]/\\&/g')\$" "$work/record"
# Every log line also reached the debugger.
expect_grep 'Counter is 42$' "$work/setup.log"
expect_grep 'Created temporary directory: ' "$work/setup.log"

# The uninstaller under the debugger: a package with an uninstall script is
# installed by the install driver, then its unins000.exe is started by the
# test debugger. The second phase says hello as the uninstaller, pauses at
# the script's line, steps and answers; without replacement code from the
# debugger it runs the script stored in its log.
driver=$build/win32/tests/install/driver/install_driver.exe
require_file "$driver"
drive_c=$WINEPREFIX/drive_c
sed -e 's/"BaseFilename": "setup"/"BaseFilename": "dbguninst"/' \
    -e 's/"AppId": "OrvoDemo"/"AppId": "OrvoDebuggerUninstTest"/' \
    -e 's|"Compression":|"Script": "uninst.pas",\n  "Compression":|' "$here/examples/demo/demo.json" >"$work/uninst.json"
cat >"$work/uninst.pas" <<'PAS'
var
  Steps: Integer;
function InitializeUninstall: Boolean;
begin
  Steps := 6;
  Steps := Steps + 1;
  Log('Uninstall script steps ' + IntToStr(Steps));
  Result := True;
end;
PAS
expect_ok "$pack" build "$work/uninst.json" -o "$work/uout" >"$work/upack.out" 2>&1
require_file "$work/uout/dbguninst.exe" "$work/uout/dbguninst.debuginfo"
rm -rf "${drive_c:?}/OrvoDbgUninst"
expect_code 0 "$here/scripts/wine-run.sh" "$driver" "$(winpath "$work/uout/dbguninst.exe")" '/DIR=C:\OrvoDbgUninst' \
  /VERYSILENT /SUPPRESSMSGBOXES "/LOG=$(winpath "$work/install.log")" >"$work/install.out" 2>&1
require_file "$drive_c/OrvoDbgUninst/unins000.exe"
cat >"$work/udebug.txt" <<EOF2
debuginfo $(winpath "$work/uout/dbguninst.debuginfo")
break 6
eval-var 0 0 0
forge
step-over
eval-var 0 0 0
eval-const {tmp}
continue
EOF2
expect_code 0 "$here/scripts/wine-run.sh" "$debugger" "$(winpath "$work/urecord.crlf")" "$(winpath "$work/udebug.txt")" \
  "$(winpath "$drive_c/OrvoDbgUninst/unins000.exe")" /VERYSILENT /SUPPRESSMSGBOXES \
  "/LOG=$(winpath "$work/uninstall.crlf")" >"$work/udebugger.out" 2>&1
require_file "$work/urecord.crlf" "$work/uninstall.crlf"
tr -d '\r' <"$work/urecord.crlf" >"$work/record"
tr -d '\r' <"$work/uninstall.crlf" >"$work/uninstall.log"
order '^hello uninstall$' '^debuginfo sent result=1$' '^data 703 Uninstall DAT: ' '^data 704 [A-Z]:\\' \
  '^line 6 pause$' '^data 700 Steps = 6$' '^forge answered=0$' '^step-over$' '^step 7 pause$' \
  '^data 700 Steps = 7$' '^data 700 [A-Z]:\\' '^continue$' '^data 703 Uninstall script steps 7$' \
  '^data 704 $' '^goodbye$' '^engine exit 0$'
expect_no_grep '^replacecode' "$work/record"
expect_grep 'Uninstall script steps 7$' "$work/uninstall.log"
require_file "$work/uninstall.log"

# With replacement code from the debugger the uninstaller runs that instead of
# the script in its log (and steps through it with the matching debug information).
cat >"$work/replaced.pas" <<'PAS'
function InitializeUninstall: Boolean;
begin
  Log('Replacement script runs');
  Result := True;
end;
PAS
expect_ok "$pack" script "$work/replaced.pas" --save-code "$work/replaced.code" >"$work/replaced.out" 2>&1
require_file "$work/replaced.code" "$work/replaced.code.debuginfo"
rm -rf "${drive_c:?}/OrvoDbgUninst"
expect_code 0 "$here/scripts/wine-run.sh" "$driver" "$(winpath "$work/uout/dbguninst.exe")" '/DIR=C:\OrvoDbgUninst' \
  /VERYSILENT /SUPPRESSMSGBOXES "/LOG=$(winpath "$work/install2.log")" >"$work/install2.out" 2>&1
require_file "$drive_c/OrvoDbgUninst/unins000.exe"
cat >"$work/rdebug.txt" <<EOF2
replacecode $(winpath "$work/replaced.code")
debuginfo $(winpath "$work/replaced.code.debuginfo")
break 3
continue
EOF2
expect_code 0 "$here/scripts/wine-run.sh" "$debugger" "$(winpath "$work/rrecord.crlf")" "$(winpath "$work/rdebug.txt")" \
  "$(winpath "$drive_c/OrvoDbgUninst/unins000.exe")" /VERYSILENT /SUPPRESSMSGBOXES \
  "/LOG=$(winpath "$work/runinstall.crlf")" >"$work/rdebugger.out" 2>&1
require_file "$work/rrecord.crlf" "$work/runinstall.crlf"
tr -d '\r' <"$work/rrecord.crlf" >"$work/record"
tr -d '\r' <"$work/runinstall.crlf" >"$work/runinstall.log"
order '^hello uninstall$' '^replacecode sent result=1$' '^debuginfo sent result=1$' '^(line|step) 3 pause$' '^continue$' \
  '^data 703 Replacement script runs$' '^goodbye$' '^engine exit 0$'
expect_grep 'Replacement script runs$' "$work/runinstall.log"
expect_no_grep 'Uninstall script steps' "$work/runinstall.log"

# The entries of an installation: the install driver under the debugger
# reports each entry before it is processed (section and stream position),
# pauses before the first file entry and names the uninstaller it wrote.
rm -rf "${drive_c:?}/OrvoDbgEntries"
cat >"$work/edebug.txt" <<'EOF2'
breakentry 1 0
eval-const {app}
continue
EOF2
expect_code 0 "$here/scripts/wine-run.sh" "$debugger" "$(winpath "$work/erecord.crlf")" "$(winpath "$work/edebug.txt")" \
  "$(winpath "$driver")" "$(winpath "$work/uout/dbguninst.exe")" '/DIR=C:\OrvoDbgEntries' /VERYSILENT /SUPPRESSMSGBOXES \
  >"$work/edebugger.out" 2>&1
require_file "$work/erecord.crlf"
tr -d '\r' <"$work/erecord.crlf" >"$work/record"
order '^hello setup$' '^entry 0 0$' '^entry 1 0 pause$' '^data 700 C:\\OrvoDbgEntries$' '^continue$' \
  '^entry 2 0$' '^entry 3 0$' '^entry 4 0$' '^data 702 C:\\OrvoDbgEntries\\unins000\.exe$' '^goodbye$' '^engine exit 0$'
# The installation is removed again, so the shared test prefix stays as it was.
expect_code 0 "$here/scripts/wine-run.sh" "$drive_c/OrvoDbgEntries/unins000.exe" /VERYSILENT /SUPPRESSMSGBOXES \
  "/LOG=$(winpath "$work/euninstall.log")" >"$work/euninstall.out" 2>&1
for _ in $(seq 1 150); do [ -e "$drive_c/OrvoDbgEntries" ] || break; sleep 0.1; done
[ ! -e "$drive_c/OrvoDbgEntries" ] || fail "the debugged installation's folder is still there"

# The wizard on screen: a package whose script starts a timer from
# InitializeWizard; the timer's handler runs while the wizard is shown (not a
# silent run), calls a script function and then closes the wizard. The
# debugger pauses at the call: the application's title starts with
# "[Paused] ", the wizard is disabled, and afterwards re-enabled, while a form
# the script itself disabled stays so. Step into stops inside the called
# function, step over stops at the line after the call.
sed -e 's/"BaseFilename": "setup"/"BaseFilename": "dbgwizard"/' \
    -e 's/"AppId": "OrvoDemo"/"AppId": "OrvoDebuggerWizardTest"/' \
    -e 's|"Compression":|"Script": "wizard.pas",\n  "Compression":|' "$here/examples/demo/demo.json" >"$work/wizard.json"
# Line numbers matter: the debugger breaks at line 12, the call of Twice (whose body is line 7).
cat >"$work/wizard.pas" <<'PAS'
var
  Timer: TTimer;
  Held: TSetupForm;
  Counter: Integer;
function Twice(N: Integer): Integer;
begin
  Result := N * 2;
end;
procedure TimerFired(Sender: TObject);
begin
  Timer.Enabled := False;
  Counter := Twice(20);
  Counter := Counter + 2;
  Log('Counter is ' + IntToStr(Counter));
  WizardForm.Close;
end;
procedure InitializeWizard;
begin
  Held := CreateCustomForm;
  Held.Caption := 'Held by the script';
  Held.Show;
  Held.Enabled := False;
  Timer := TTimer.Create(WizardForm);
  Timer.Interval := 300;
  Timer.OnTimer := @TimerFired;
end;
procedure CancelButtonClick(CurPageID: Integer; var Cancel, Confirm: Boolean);
begin
  Confirm := False;
end;
PAS
cat "$here/tests/scripts/lib/vendor-functions.pas" >>"$work/wizard.pas"
expect_ok "$pack" build "$work/wizard.json" -o "$work/wout" >"$work/wpack.out" 2>&1
require_file "$work/wout/dbgwizard.exe" "$work/wout/dbgwizard.debuginfo"
debug_wizard() { # name, then the commands after the break
  local name=$1; shift
  { echo "debuginfo $(winpath "$work/wout/dbgwizard.debuginfo")"; echo 'break 12'; printf '%s\n' "$@"; } >"$work/$name.txt"
  # Closing the wizard cancels setup before installing: exit code 2.
  expect_code 2 "$here/scripts/wine-run.sh" "$debugger" "$(winpath "$work/$name.crlf")" "$(winpath "$work/$name.txt")" \
    "$(winpath "$work/wout/dbgwizard.exe")" /LANG=en "/LOG=$(winpath "$work/$name-setup.crlf")" >"$work/$name.out" 2>&1
  require_file "$work/$name.crlf"
  tr -d '\r' <"$work/$name.crlf" >"$work/record"
}
debug_wizard step-into windows windows-next-line step-into continue
order '^hello setup$' '^line 12 pause$' '^paused window "\[Paused\] ' '^step-into$' '^step 7 pause$' \
  '^next-line window ' '^continue$' '^data 703 Counter is 42$' '^goodbye$' '^engine exit 2$'
# While paused: the wizard (and every other window of the engine) takes no input.
expect_grep '^paused window "Orvo Demo Setup" visible=1 enabled=0$' "$work/record"
expect_grep '^paused window "Held by the script" visible=1 enabled=0$' "$work/record"
expect_no_grep '^paused window .* enabled=1$' "$work/record"
# After the pause: the title is back, the wizard takes input again, and the
# form the script disabled is still disabled.
expect_grep '^next-line window "Orvo Demo Setup" visible=1 enabled=1$' "$work/record"
expect_grep '^next-line window "Held by the script" visible=1 enabled=0$' "$work/record"
expect_no_grep '^next-line window "\[Paused\] ' "$work/record"
expect_grep '^foreground$' "$work/record"
debug_wizard step-over step-over continue
order '^hello setup$' '^line 12 pause$' '^step-over$' '^step 13 pause$' '^continue$' '^data 703 Counter is 42$' \
  '^goodbye$' '^engine exit 2$'
# Stepping over the call runs Twice without stopping in it.
expect_no_grep '^step 7' "$work/record"

# A [Run] entry of an installation by Setup itself: each run entry is
# reported with its section (7) and its place among the run entries, and the
# debugger can pause before one.
rm -rf "${drive_c:?}/OrvoDbgRun"
python3 - "$here/examples/demo/demo.json" "$work/run.json" <<'PY'
import json, sys
p = json.load(open(sys.argv[1]))
p["Output"]["BaseFilename"] = "dbgrun"
p["Header"]["AppId"] = "OrvoDebuggerRunTest"
p["RunEntries"] = [{"Filename": "{cmd}", "Parameters": "/C exit 0", "Wait": 0, "Options": []},
                   {"Filename": "{cmd}", "Parameters": "/C exit 0", "Wait": 0, "Options": []}]
json.dump(p, open(sys.argv[2], "w"))
PY
(cd "$here/examples/demo" && expect_ok "$pack" build "$work/run.json" -o "$work/rout") >"$work/rpack.out" 2>&1
require_file "$work/rout/dbgrun.exe"
printf '%s\n' 'breakentry 7 1' 'eval-const {app}' continue >"$work/rundebug.txt"
expect_code 0 "$here/scripts/wine-run.sh" "$debugger" "$(winpath "$work/runrecord.crlf")" "$(winpath "$work/rundebug.txt")" \
  "$(winpath "$work/rout/dbgrun.exe")" '/DIR=C:\OrvoDbgRun' /VERYSILENT /SUPPRESSMSGBOXES \
  "/LOG=$(winpath "$work/runsetup.crlf")" >"$work/rundebugger.out" 2>&1
require_file "$work/runrecord.crlf"
tr -d '\r' <"$work/runrecord.crlf" >"$work/record"
order '^hello setup$' '^entry 1 0$' '^data 702 C:\\OrvoDbgRun\\unins000\.exe$' '^entry 7 0$' '^entry 7 1 pause$' \
  '^data 700 C:\\OrvoDbgRun$' '^continue$' '^goodbye$' '^engine exit 0$'
expect_code 0 "$here/scripts/wine-run.sh" "$drive_c/OrvoDbgRun/unins000.exe" /VERYSILENT /SUPPRESSMSGBOXES \
  "/LOG=$(winpath "$work/rununinstall.log")" >"$work/rununinstall.out" 2>&1
for _ in $(seq 1 150); do [ -e "$drive_c/OrvoDbgRun" ] || break; sleep 0.1; done
[ ! -e "$drive_c/OrvoDbgRun" ] || fail "the debugged installation's folder is still there"
