#!/usr/bin/env bash
# A file held open by a running program when its application is removed: the
# uninstaller leaves it (and its folder) to the next restart, says a restart is
# needed, and asks for it or restarts as its switches say; after a simulated
# restart (`wineboot -r`, in this test's own prefix) both are gone.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/scripts/lib/install.sh"
. "$here/tests/scripts/lib/packages.sh"
click=$win32/tests/uninstall/click/orvo_uninstclick.exe
require_file "$click"
build_setup inuse
app=$drive_c/InUse

install_held() {
  setup inuse "$scratch/install.log" /VERYSILENT /SUPPRESSMSGBOXES '/DIR=C:\InUse'
  expect_eq "$rc" 0 "exit code of installing"
  require_file "$app/data.bin" "$app/readme.txt"
  hold_file "$app/data.bin"
}
left_to_restart() { # log
  expect_eq "$rc" 0 "exit code of the uninstaller"
  expect_line 'The file appears to be in use (32). Will delete on restart.' "$1.lines"
  expect_line 'Failed to delete directory (145). Will delete on restart (if empty).' "$1.lines"
  expect_line 'Need to restart Windows? Yes' "$1.lines"
  [ ! -e "$app/readme.txt" ] || fail "a file not in use was left"
  require_file "$app/data.bin"
}
pending_delete() { # log
  pending_renames >"$1.pending"
  expect_grep -F -i 'C:\InUse\data.bin' "$1.pending"
}

# ---- very silent with "/NoRestart": nothing is asked, Windows keeps running
install_held
uninstall "$app/unins000.exe" "$scratch/uninstall-norestart.log" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART
left_to_restart "$scratch/uninstall-norestart.log"
pending_delete "$scratch/uninstall-norestart.log"
expect_line 'Will not restart Windows automatically.' "$scratch/uninstall-norestart.log.lines"
expect_no_grep -F 'Restarting Windows.' "$scratch/uninstall-norestart.log.lines"
release_file
expect_ok wineboot -r >/dev/null 2>&1
[ ! -e "$app" ] || fail "the restart left $(find "$app")"

# ---- silent: the restart question comes; No keeps Windows running
install_held
log=$scratch/uninstall-asked.log
rm -f "$log"
timeout 120 wine "$app/unins000.exe" /SILENT "/LOG=$(winpath "$log")" </dev/null >"$log.out" 2>&1 &
upid=$!
expect_ok wine "$click" "OrvoInUse Uninstall" '&No' >"$log.click" 2>&1

rc=0; wait "$upid" || rc=$?
wait_log_closed "$log"
left_to_restart "$log"
pending_delete "$log"
expect_grep -F 'To finish removing OrvoInUse, your computer must be restarted.' "$log.lines"
expect_line 'User chose No.' "$log.lines"
expect_line 'Will not restart Windows automatically.' "$log.lines"
release_file
expect_ok wineboot -r >/dev/null 2>&1
[ ! -e "$app" ] || fail "the restart left $(find "$app")"

# ---- very silent without "/NoRestart": Windows restarts without a question
install_held
uninstall "$app/unins000.exe" "$scratch/uninstall-restart.log" /VERYSILENT /SUPPRESSMSGBOXES
left_to_restart "$scratch/uninstall-restart.log"
expect_line 'Restarting Windows.' "$scratch/uninstall-restart.log.lines"
expect_no_grep -F 'Will not restart Windows automatically.' "$scratch/uninstall-restart.log.lines"
# Wine's restart has run the pending deletions already; the file itself stays
# while the program still holds it, as Wine keeps that program running.
pending_renames >"$scratch/uninstall-restart.pending"
expect_no_grep -F -i 'C:\InUse\data.bin' "$scratch/uninstall-restart.pending"
release_file
echo "uninstall_in_use: passed"
