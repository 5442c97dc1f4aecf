#!/usr/bin/env bash
# The wizard of real packages: silent and very silent runs walk every page
# without a window; a wrong "/PASSWORD=" in a silent run stops at the password
# page; then the GUI driver walks the wizards with mouse and keyboard.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/scripts/lib/checks.sh"
build=${ORVO_BUILD:-$here/build}
export ORVO_BUILD_DIR=$build/win32
work=$build/win32/wizard-walk
walker=$build/win32/tests/wizard/walk/wizard_walk.exe
require_file "$walker" "$build/native/tools/pack/orvo-pack"
"$here/scripts/wizard-packages.sh" "$work"
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
run() { # log package args...
  local log=$1 pkg=$2; shift 2
  rm -f "$log"
  "$here/scripts/wine-run.sh" "$work/$pkg/setup.exe" "$@" "/LOG=$(winpath "$log")" >"$log.out" 2>&1
}
installing="Installation process succeeded."
# Each installation is removed by its own uninstaller, so the prefix stays clean.
drive_c=$ORVO_BUILD_DIR/wineprefix/drive_c
uninstall() { # app-folder (unix path)
  local log=$work/uninstall.log
  rm -f "$log"
  "$here/scripts/wine-run.sh" "$1/unins000.exe" /VERYSILENT /SUPPRESSMSGBOXES "/LOG=$(winpath "$log")" \
    >"$log.out" 2>&1 || fail "the uninstaller in $1 failed"
  for _ in $(seq 1 150); do grep -q 'Log closed\.' "$log" 2>/dev/null && break; sleep 0.1; done
  expect_grep 'Removed all\? Yes' "$log"
}

# Silent and very silent: every page passes without a window, the installation runs.
for mode in /SILENT /VERYSILENT; do
  for pkg in demo components userinfo; do
    log=$work/$pkg-${mode#/}.log
    expect_code 0 run "$log" "$pkg" "$mode" /SUPPRESSMSGBOXES "/DIR=C:\\Orvo Walk Silent"
    expect_grep "$installing" "$log"
    expect_no_grep "Failed to proceed" "$log"
    uninstall "$drive_c/Orvo Walk Silent"
  done
done
# The script's NextButtonClick keeps the ready page once: a silent walk cannot pass it.
expect_code 1 run "$work/script-veto.log" script /VERYSILENT /SUPPRESSMSGBOXES
expect_grep "^.{22}Failed to proceed to next wizard page; aborting..?$" "$work/script-veto.log"
# The right password passes; a wrong one stops the silent walk at the password page.
expect_code 0 run "$work/pw-right.log" password /VERYSILENT /SUPPRESSMSGBOXES /PASSWORD=secret "/DIR=C:\\Orvo Walk Silent"
expect_grep "$installing" "$work/pw-right.log"
uninstall "$drive_c/Orvo Walk Silent"
expect_code 1 run "$work/pw-wrong.log" password /SILENT /SUPPRESSMSGBOXES /PASSWORD=wrong
expect_grep "^.{22}The password you entered is not correct. Please try again..?$" "$work/pw-wrong.log"
expect_grep "^.{22}Failed to proceed to next wizard page; aborting..?$" "$work/pw-wrong.log"
expect_grep "^.{22}Got EAbort exception..?$" "$work/pw-wrong.log"
expect_no_grep "$installing" "$work/pw-wrong.log"
# A bad "/DIR=" is refused by the options page's check: the silent walk stops there.
expect_code 1 run "$work/dir-bad.log" demo /VERYSILENT /SUPPRESSMSGBOXES "/DIR=C:\\bad|name"
expect_grep "may not contain any of these characters" "$work/dir-bad.log"
expect_grep "Failed to proceed to next wizard page; aborting." "$work/dir-bad.log"
# Values from outside are taken as typed: a "{code:...}" in "/DIR=", "/GROUP="
# or "/Components=" never runs script code (the script package has a runner;
# its walk ends at its own veto on the ready page).
expect_code 1 run "$work/dir-code.log" script /VERYSILENT /SUPPRESSMSGBOXES "/DIR=C:\\{code:Evil}" \
  "/GROUP={code:Evil}" "/Components={code:Evil}"
expect_no_grep "Runtime Error|Could not call|Exception message|Unknown constant" "$work/dir-code.log"
expect_grep "Failed to proceed to next wizard page; aborting." "$work/dir-code.log"

# The wizards walked as a user would, into folders no earlier run left behind.
for d in "Orvo Walk Demo" "Orvo Walk Components"; do
  if [ -e "$drive_c/$d/unins000.exe" ]; then uninstall "$drive_c/$d"; fi
  rm -rf "${drive_c:?}/$d"
done
# (the script pages are walked under Xvfb by script_pages_gui.sh)
ORVO_WALK_DIR=$(winpath "$work") expect_ok "$here/scripts/wine-run.sh" "$walker" --gtest_filter=-ScriptPagesWalk.*
uninstall "$drive_c/Orvo Walk Demo"
uninstall "$drive_c/Orvo Walk Components"
echo "wizard_walk: all cases passed"
