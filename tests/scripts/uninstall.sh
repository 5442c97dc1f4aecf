#!/usr/bin/env bash
# The uninstaller for real: the demo package installed under Wine by the
# install driver, then removed by the unins000.exe it wrote (both phases),
# very silent and silent; a damaged log and a missing log are refused with
# the system's messages and remove nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/scripts/lib/checks.sh"
win32=$ORVO_BUILD/win32
pack=$ORVO_BUILD/native/tools/pack/orvo-pack
engine=$win32/src/setup/orvosetup.exe
driver=$win32/tests/install/driver/install_driver.exe
require_file "$pack" "$engine" "$driver"
. "$here/scripts/wine-env.sh" "$win32"
orvo_wine_prefix
work=$(mktemp -d "$win32/uninstall-test.XXXXXX")
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
drive_c=$WINEPREFIX/drive_c

expect_ok "$pack" build "$here/examples/demo/demo.json" -o "$work/pkg" --seed 3 >"$work/pack.log"
cp "$engine" "$work/pkg/setup.exe"

install_demo() { # folder-name
  rm -rf "${drive_c:?}/$1"
  expect_code 0 "$here/scripts/wine-run.sh" "$driver" "$(winpath "$work/pkg/setup.exe")" "/DIR=C:\\$1" \
    /COMPONENTS=main,docs /VERYSILENT /SUPPRESSMSGBOXES "/LOG=$(winpath "$work/install-$1.log")" >"$work/install-$1.out" 2>&1
  require_file "$drive_c/$1/readme.txt" "$drive_c/$1/LICENSE.txt" "$drive_c/$1/unins000.exe" "$drive_c/$1/unins000.dat"
}
uninstall() { # folder-name expected-code switches...
  local dir=$1 want=$2 log=$work/uninstall-$1.log; shift 2
  expect_code "$want" "$here/scripts/wine-run.sh" "$drive_c/$dir/unins000.exe" "$@" \
    "/LOG=$(winpath "$log")" >"$work/uninstall-$dir.out" 2>&1
  # The first phase ends as soon as the second has deleted the data files; the
  # second goes on deleting the program and ends its log a moment later.
  if [ "$want" = 0 ]; then
    for _ in $(seq 1 150); do grep -q 'Log closed\.' "$log" 2>/dev/null && break; sleep 0.1; done
    expect_grep 'Log closed\.' "$log"
  fi
}
gone() { # folder-name
  local f
  for f in readme.txt LICENSE.txt docs unins000.exe unins000.dat; do
    [ ! -e "$drive_c/$1/$f" ] || fail "$1/$f is still there after the uninstall"
  done
}

# Very silent: no form, no question; the first phase ends with the second's signal.
install_demo UninstA
uninstall UninstA 0 /VERYSILENT /SUPPRESSMSGBOXES
gone UninstA
log=$work/uninstall-UninstA.log
expect_grep 'Uninstall command line: /SECONDPHASE="C:\\UninstA\\unins000.exe" /FIRSTPHASEWND=\$[1-9A-F][0-9A-F]* /VERYSILENT' "$log"
expect_grep 'Deleting Uninstall data files\.' "$log"
expect_grep 'Removed all\? Yes' "$log"
expect_grep 'Need to restart Windows\? No' "$log"
expect_no_grep 'Exception message:' "$log"

# Silent: the progress form shows and goes, nothing is asked.
install_demo UninstB
uninstall UninstB 0 /SILENT /SUPPRESSMSGBOXES
gone UninstB
expect_grep 'Removed all\? Yes' "$work/uninstall-UninstB.log"

# A damaged log: the message names the file, the exit code says it failed and
# every installed file stays.
install_demo UninstC
printf 'X' | dd of="$drive_c/UninstC/unins000.dat" bs=1 seek=100 conv=notrunc status=none
uninstall UninstC 1 /VERYSILENT /SUPPRESSMSGBOXES
expect_grep 'The file "C:\\UninstC\\unins000\.dat" is corrupted' "$work/uninstall-UninstC.log"
expect_no_grep 'Starting the uninstallation process' "$work/uninstall-UninstC.log"
require_file "$drive_c/UninstC/readme.txt" "$drive_c/UninstC/unins000.exe" "$drive_c/UninstC/unins000.dat"

# No log beside the program: message 176, exit code 1, nothing touched.
mkdir -p "$drive_c/UninstD"
cp "$drive_c/UninstC/unins000.exe" "$drive_c/UninstD/unins000.exe"
uninstall UninstD 1 /VERYSILENT /SUPPRESSMSGBOXES
require_file "$drive_c/UninstD/unins000.exe"
require_file "$drive_c/UninstC/readme.txt"
# Interactive: Cancel on the confirmation keeps everything and exits 1; OK
# removes the application and the final message is answered.
click=$win32/tests/uninstall/click/orvo_uninstclick.exe
require_file "$click"
install_demo UninstE
rc=0
"$here/scripts/wine-run.sh" "$drive_c/UninstE/unins000.exe" "/LOG=$(winpath "$work/uninstall-E1.log")" \
  >"$work/uninstall-E1.out" 2>&1 &
upid=$!
expect_ok "$here/scripts/wine-run.sh" "$click" "Orvo Demo Uninstall" bCancel >"$work/click-E1.out" 2>&1
wait "$upid" || rc=$?
expect_eq "$rc" 1 "exit code"
require_file "$drive_c/UninstE/readme.txt" "$drive_c/UninstE/unins000.exe" "$drive_c/UninstE/unins000.dat"
expect_no_grep 'Starting the uninstallation process' "$work/uninstall-E1.log"
rc=0
"$here/scripts/wine-run.sh" "$drive_c/UninstE/unins000.exe" "/LOG=$(winpath "$work/uninstall-UninstE.log")" \
  >"$work/uninstall-E2.out" 2>&1 &
upid=$!
expect_ok "$here/scripts/wine-run.sh" "$click" "Orvo Demo Uninstall" bOK >"$work/click-E2.out" 2>&1
expect_ok "$here/scripts/wine-run.sh" "$click" "Orvo Demo Uninstall" OK >"$work/click-E3.out" 2>&1
wait "$upid" || rc=$?
expect_eq "$rc" 0 "exit code"
for _ in $(seq 1 150); do grep -q 'Log closed\.' "$work/uninstall-UninstE.log" 2>/dev/null && break; sleep 0.1; done
gone UninstE
expect_grep 'Removed all\? Yes' "$work/uninstall-UninstE.log"

rm -rf "${drive_c:?}/UninstE" "${drive_c:?}/UninstC" "${drive_c:?}/UninstD" "${drive_c:?}/UninstA" "${drive_c:?}/UninstB"
echo "uninstall: passed"
