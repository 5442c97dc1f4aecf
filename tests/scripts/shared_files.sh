#!/usr/bin/env bash
# Two applications that install the same files with the shared-file flag: the
# use count goes 1 -> 2, removing the first keeps the files (count 1), removing
# the second removes them. When a count reaches zero the uninstaller asks
# whether to remove the file: "Yes to All" and "No to All" answer for every
# further file; silent and very silent runs remove them without asking.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/scripts/lib/install.sh"
. "$here/tests/scripts/lib/packages.sh"
click=$win32/tests/uninstall/click/orvo_uninstclick.exe
require_file "$click"
build_setup sharedA sharedB
shared=$drive_c/Program\ Files/Common\ Files/Orvo\ Shared
shared_win='C:\Program Files\Common Files\Orvo Shared'
counts_key='HKLM\Software\Microsoft\Windows\CurrentVersion\SharedDLLs'
# The use count of a shared file as a number, or "none".
count() { # file-name
  local out
  out=$(wine reg query "$counts_key" /v "$shared_win\\$1" 2>/dev/null | tr -d '\r') || { echo none; return; }
  printf '%d\n' "$(echo "$out" | sed -n 's/.*REG_DWORD *//p')"
}
install_both() {
  local app
  for app in A B; do
    setup "shared$app" "$scratch/install-$app.log" /VERYSILENT /SUPPRESSMSGBOXES
    expect_eq "$rc" 0 "exit code of installing $app"
  done
  require_file "$shared/shared1.txt" "$shared/shared2.txt"
  expect_eq "$(count shared1.txt)" 2 "use count of shared1.txt with both installed"
  expect_eq "$(count shared2.txt)" 2 "use count of shared2.txt with both installed"
}
remove_first() {
  uninstall "$drive_c/Program Files/OrvoSharedA/unins000.exe" "$scratch/uninstall-A.log" /VERYSILENT /SUPPRESSMSGBOXES
  expect_eq "$rc" 0 "exit code of removing A"
  require_file "$shared/shared1.txt" "$shared/shared2.txt"
  expect_eq "$(count shared1.txt)" 1 "use count of shared1.txt after removing A"
  expect_line "Decrementing shared count: $shared_win\\shared1.txt" "$scratch/uninstall-A.log.lines"
  expect_no_grep -F 'Shared count reached zero.' "$scratch/uninstall-A.log.lines"
  [ ! -e "$drive_c/Program Files/OrvoSharedA" ] || fail "A's folder is still there"
}
# Removes B with the uninstaller's windows answered by a user: OK on the
# confirmation, ANSWER on the shared-file question, OK on the final message.
remove_second_asked() { # answer-button log
  local log=$2 upid urc=0
  rm -f "$log"
  # A window nobody answers (a second question) must not hang the test.
  timeout 120 wine "$drive_c/Program Files/OrvoSharedB/unins000.exe" "/LOG=$(winpath "$log")" </dev/null >"$log.out" 2>&1 &
  upid=$!
  expect_ok wine "$click" "OrvoSharedB Uninstall" bOK >"$log.click1" 2>&1
  expect_ok wine "$click" "Remove Shared File?" "$1" >"$log.click2" 2>&1
  expect_ok wine "$click" "OrvoSharedB Uninstall" OK >"$log.click3" 2>&1
  wait "$upid" || urc=$?
  expect_eq "$urc" 0 "exit code of removing B"
  wait_log_closed "$log"
}

# ---- very silent: the last one out removes the files without a question
install_both
remove_first
uninstall "$drive_c/Program Files/OrvoSharedB/unins000.exe" "$scratch/uninstall-B.log" /VERYSILENT /SUPPRESSMSGBOXES
expect_eq "$rc" 0 "exit code of removing B"
expect_line 'Shared count reached zero.' "$scratch/uninstall-B.log.lines"
expect_no_grep -F 'Remove shared file' "$scratch/uninstall-B.log.lines"
[ ! -e "$shared" ] || fail "the shared folder is still there: $(find "$shared")"
expect_eq "$(count shared1.txt)" none "use count of shared1.txt after removing both"
expect_eq "$(count shared2.txt)" none "use count of shared2.txt after removing both"

# ---- asked: "Yes to All" removes the first file asked about and every later one
install_both
remove_first
remove_second_asked YesToAllButton "$scratch/uninstall-yes.log"
expect_line "Remove shared file $shared_win\\shared2.txt? User chose Yes to All" "$scratch/uninstall-yes.log.lines"
# One form was answered and the run ended: the later file took the same answer.
expect_line "Remove shared file $shared_win\\shared1.txt? User chose Yes to All" "$scratch/uninstall-yes.log.lines"
expect_line "Deleting file: $shared_win\\shared1.txt" "$scratch/uninstall-yes.log.lines"
[ ! -e "$shared" ] || fail "the shared folder is still there after Yes to All: $(find "$shared")"

# ---- asked: "No to All" keeps both files; their counts are gone
install_both
remove_first
remove_second_asked NoToAllButton "$scratch/uninstall-no.log"
expect_line "Remove shared file $shared_win\\shared2.txt? User chose No to All" "$scratch/uninstall-no.log.lines"
# One form was answered and the run ended: the later file took the same answer.
expect_line "Remove shared file $shared_win\\shared1.txt? User chose No to All" "$scratch/uninstall-no.log.lines"
require_file "$shared/shared1.txt" "$shared/shared2.txt"
expect_eq "$(count shared1.txt)" none "use count of a kept shared1.txt"
[ ! -e "$drive_c/Program Files/OrvoSharedB" ] || fail "B's folder is still there"
echo "shared_files: passed"
