#!/usr/bin/env bash
# The whole setup run under Wine, from packages built by orvo-pack: silent and
# very silent installs with "/DIR=", "/GROUP=", "/COMPONENTS=", "/TASKS=",
# "/LOG=", each removed again by its unins000.exe with nothing left behind;
# the exit codes of a fatal step (3), a failed installation (4), the user's
# abort (5), a restart that is not done (the "/RestartExitCode=" value) and
# the script's own code; the run entries with their wait modes; "/SAVEINF="
# replayed by "/LOADINF=".
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/scripts/lib/checks.sh"
win32=$ORVO_BUILD/win32
pack=$ORVO_BUILD/native/tools/pack/orvo-pack
engine=$win32/src/setup/orvosetup.exe
require_file "$pack" "$engine"
. "$here/scripts/wine-env.sh" "$win32"
orvo_wine_prefix
export ORVO_BUILD_DIR=$win32
work=$(work_dir run_sequence)
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
drive_c=$WINEPREFIX/drive_c
start_menu=$drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\OrvoDemo_ov1'
app_key='HKCU\Software\Orvo Demo'

cp -r "$here/examples/demo/files" "$work/files"
cp "$here/examples/demo/files/license.txt" "$work/files/license.txt"
expect_ok python3 "$here/tests/scripts/runseq/packages.py" "$here/examples/demo/demo.json" \
  "$here/tests/scripts/runseq/runseq.pas" "$work"
for name in demo script-plain script-step1 script-step3 script-custom script-nokill restart missing runs deleteafter; do
  expect_ok "$pack" build "$work/$name.json" -o "$work/$name" >"$work/$name.pack.log" 2>&1
done

# A run that ends as planned closes its log; a crash leaves it open (and its
# exit code then says little).
setup() { # log package switches...
  local log=$1 pkg=$2 rc=0; shift 2
  rm -f "$log"
  "$here/scripts/wine-run.sh" "$work/$pkg/setup.exe" "$@" "/LOG=$(winpath "$log")" >"$log.out" 2>&1 || rc=$?
  require_file "$log"
  [ "$(tr -d '\r' <"$log" | tail -n 1 | cut -c23-)" = "Log closed." ] || fail "$log does not end with \"Log closed.\""
  return "$rc"
}
# The log's lines without their time stamps.
lines() { tr -d '\r' <"$1" | cut -c23-; }
expect_line() { # log line
  lines "$1" >"$1.lines"
  expect_grep -x -F "$2" "$1.lines"
}
expect_no_line() {
  lines "$1" >"$1.lines"
  expect_no_grep -x -F "$2" "$1.lines"
}
reg_has() { wine reg query "$1" >/dev/null 2>&1; }
uninstall() { # app-folder (unix path)
  local log=$work/uninstall-$(basename "$1").log
  rm -f "$log"
  expect_code 0 "$here/scripts/wine-run.sh" "$1/unins000.exe" /VERYSILENT /SUPPRESSMSGBOXES \
    "/LOG=$(winpath "$log")" >"$log.out" 2>&1
  for _ in $(seq 1 150); do grep -q 'Log closed\.' "$log" 2>/dev/null && break; sleep 0.1; done
  expect_grep 'Removed all\? Yes' "$log"
}
nothing_left() { # app-folder (unix path) group
  [ ! -e "$1" ] || fail "$1 is still there: $(find "$1")"
  [ ! -e "$start_menu/$2" ] || fail "the Start Menu folder $2 is still there"
  if reg_has "$uninstall_key"; then fail "the Uninstall key is still there"; fi
  if reg_has "$app_key"; then fail "$app_key is still there"; fi
}

# ---- silent and very silent installs with the wizard's switches, then the uninstaller
for mode in SILENT VERYSILENT; do
  dir=C:\\RunSeq$mode app=$drive_c/RunSeq$mode group="RunSeq $mode"
  log=$work/install-$mode.log
  expect_code 0 setup "$log" demo "/$mode" /SUPPRESSMSGBOXES "/DIR=$dir" "/GROUP=$group" /COMPONENTS=main \
    /TASKS=desktopicon
  expect_line "$log" "Installation process succeeded."
  expect_line "$log" "Need to restart Windows? No"
  require_file "$app/readme.txt" "$app/LICENSE.txt" "$app/demo.ini" "$app/unins000.exe" "$app/unins000.dat" \
    "$start_menu/$group/Orvo Demo readme.lnk"
  [ ! -e "$app/docs" ] || fail "/COMPONENTS=main installed the documentation too"
  expect_grep -F "Desktop\\Orvo Demo.lnk" "$log"
  expect_grep "InstalledBy=Orvo Setup" "$app/demo.ini"
  wine reg query "$uninstall_key" /v InstallLocation >"$work/key-$mode.txt" 2>&1
  expect_grep -F "$dir\\" "$work/key-$mode.txt"
  expect_ok reg_has "$app_key"
  uninstall "$app"
  nothing_left "$app" "$group"
  find "$drive_c/users" "$HOME/" -name 'Orvo Demo.lnk' >"$work/desktop-$mode.txt" 2>/dev/null || true
  [ ! -s "$work/desktop-$mode.txt" ] || fail "the desktop shortcut is still there: $(cat "$work/desktop-$mode.txt")"
done

# ---- exit codes
# 3: CurStepChanged refuses the installing step; a script without KillVexil.
expect_code 3 setup "$work/step1.log" script-step1 /VERYSILENT /SUPPRESSMSGBOXES "/DIR=C:\\RunSeqStep1"
expect_line "$work/step1.log" "CurStepChanged raised an exception (fatal)."
expect_no_line "$work/step1.log" "Starting the installation process."
[ ! -e "$drive_c/RunSeqStep1" ] || fail "a refused installing step installed files"
expect_code 3 setup "$work/nokill.log" script-nokill /VERYSILENT /SUPPRESSMSGBOXES "/DIR=C:\\RunSeqNoKill"
expect_grep -F "Could not call proc" "$work/nokill.log"
[ ! -e "$drive_c/RunSeqNoKill" ] || fail "a script without KillVexil installed files"
# A refused done step is only shown: the installation stays and the code is 0.
expect_code 0 setup "$work/step3.log" script-step3 /VERYSILENT /SUPPRESSMSGBOXES "/DIR=C:\\RunSeqStep3"
expect_line "$work/step3.log" "CurStepChanged raised an exception."
expect_line "$work/step3.log" "Installation process succeeded."
uninstall "$drive_c/RunSeqStep3"
# A package with a script: everything fine is 0.
expect_code 0 setup "$work/plain.log" script-plain /VERYSILENT /SUPPRESSMSGBOXES "/DIR=C:\\RunSeqPlain"
uninstall "$drive_c/RunSeqPlain"
# The script's own exit code, asked only when the run succeeded.
expect_code 42 setup "$work/custom.log" script-custom /VERYSILENT /SUPPRESSMSGBOXES "/DIR=C:\\RunSeqCustom"
uninstall "$drive_c/RunSeqCustom"
# 4: the application folder cannot be created (a file of that name is in the way).
rm -rf "$drive_c/RunSeqBlocked"; echo x >"$drive_c/RunSeqBlocked"
expect_code 4 setup "$work/fail.log" demo /VERYSILENT /SUPPRESSMSGBOXES "/DIR=C:\\RunSeqBlocked\\app"
expect_grep "^.{22}Fatal exception during installation process" "$work/fail.log"
expect_line "$work/fail.log" "Rolling back changes."
if reg_has "$uninstall_key"; then fail "a failed installation left its Uninstall key"; fi
# ... and a script's custom code is not asked then.
expect_code 4 setup "$work/fail-custom.log" script-custom /VERYSILENT /SUPPRESSMSGBOXES "/DIR=C:\\RunSeqBlocked\\app"
rm -f "$drive_c/RunSeqBlocked"
# 5: a source file is missing; the question's suppressed answer is Abort.
expect_code 5 setup "$work/abort.log" missing /VERYSILENT /SUPPRESSMSGBOXES "/DIR=C:\\RunSeqAbort"
expect_line "$work/abort.log" "User canceled the installation process."
[ ! -e "$drive_c/RunSeqAbort" ] || fail "an aborted installation left $(find "$drive_c/RunSeqAbort")"
# The restart exit code when a restart is needed and "/NoRestart" holds; nothing restarts.
for mode in SILENT VERYSILENT; do
  expect_code 7 setup "$work/restart-$mode.log" restart "/$mode" /SUPPRESSMSGBOXES /NORESTART /RESTARTEXITCODE=7 \
    "/DIR=C:\\RunSeqRestart$mode"
  expect_line "$work/restart-$mode.log" "Need to restart Windows? Yes"
  expect_line "$work/restart-$mode.log" "Will not restart Windows automatically."
  expect_no_line "$work/restart-$mode.log" "Restarting Windows."
  uninstall "$drive_c/RunSeqRestart$mode"
done

# ---- run entries and their wait modes
app=$drive_c/RunSeqRuns
expect_code 0 setup "$work/runs.log" runs /VERYSILENT /SUPPRESSMSGBOXES "/DIR=C:\\RunSeqRuns"
lines "$work/runs.log" >"$work/runs.lines"
expect_grep -x -i -F 'Exec filename: C:\windows\system32\cmd.exe' "$work/runs.lines"
expect_grep -x -F "Process exit code: 3" "$work/runs.lines"
expect_eq "$(grep -c -x -F 'Process exit code: 3' "$work/runs.lines")" 1 "exit code lines of the waited program"
expect_grep -x -F "File doesn't exist. Skipping." "$work/runs.lines"
expect_grep -x -F "File/directory doesn't exist. Skipping." "$work/runs.lines"
expect_grep -x -F 'Unable to run the file:' "$work/runs.lines"
expect_grep -F 'C:\RunSeqRuns\absent.exe' "$work/runs.lines"
expect_grep -F 'CreateProcess failed; code 2.' "$work/runs.lines"
# The waited program wrote its file before setup went on; the others come soon.
require_file "$app/waited.txt" "$app/post.txt"
for f in nowait idle; do
  for _ in $(seq 1 50); do if [ -e "$app/$f.txt" ]; then break; fi; sleep 0.1; done
  require_file "$app/$f.txt"
done
[ ! -e "$app/unchecked.txt" ] || fail "an unchecked program after installing ran"
[ ! -e "$app/notsilent.txt" ] || fail "a program skipped in silent runs ran"
# The programs before the finished page run before it; the one after at the finish step.
expect_grep -x -F "Need to restart Windows? No" "$work/runs.lines"
[ "$(grep -n -x -F 'Need to restart Windows? No' "$work/runs.lines" | cut -d: -f1)" -gt \
  "$(grep -n -x -F 'Process exit code: 3' "$work/runs.lines" | cut -d: -f1)" ] || fail "run entries ran after the installation step"
expect_eq "$(grep -c -x -F -- '-- Run entry --' "$work/runs.lines")" 7 "run entries run"
uninstall "$app"
nothing_left "$app" "Orvo Demo"

# ---- files and folders needed only while installing are gone at the end
expect_code 0 setup "$work/deleteafter.log" deleteafter /VERYSILENT /SUPPRESSMSGBOXES "/DIR=C:\\RunSeqDelete"
expect_grep -F 'Dest filename: C:\RunSeqDelete\scratch\during.txt' "$work/deleteafter.log"
require_file "$drive_c/RunSeqDelete/readme.txt"
[ ! -e "$drive_c/RunSeqDelete/scratch" ] || fail "the folder needed only while installing is still there"
uninstall "$drive_c/RunSeqDelete"
nothing_left "$drive_c/RunSeqDelete" "Orvo Demo"

# ---- "/SAVEINF=" written by one run, replayed by "/LOADINF=" in the next
inf=$work/choices.inf
expect_code 0 setup "$work/saveinf.log" demo /VERYSILENT /SUPPRESSMSGBOXES "/DIR=C:\\RunSeqInf" "/GROUP=Inf Group" \
  /COMPONENTS=main "/SAVEINF=$(winpath "$inf")"
require_file "$inf"
tr -d '\r' <"$inf" >"$inf.txt"
for want in "[Setup]" "Lang=en" 'Dir=C:\RunSeqInf' "Group=Inf Group" "NoIcons=0" "Components=main"; do
  expect_grep -x -F "$want" "$inf.txt"
done
uninstall "$drive_c/RunSeqInf"
nothing_left "$drive_c/RunSeqInf" "Inf Group"
expect_code 0 setup "$work/loadinf.log" demo /VERYSILENT /SUPPRESSMSGBOXES "/LOADINF=$(winpath "$inf")"
require_file "$drive_c/RunSeqInf/readme.txt" "$start_menu/Inf Group/Orvo Demo readme.lnk"
[ ! -e "$drive_c/RunSeqInf/docs" ] || fail "the replayed choices installed the documentation"
uninstall "$drive_c/RunSeqInf"
nothing_left "$drive_c/RunSeqInf" "Inf Group"
echo "run_sequence: all cases passed"
