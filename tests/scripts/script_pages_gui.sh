#!/usr/bin/env bash
# The script pages through the visible wizard under Xvfb: the pages package
# (one script page of each class) is walked by the GUI driver, which types into
# the query page's edits (one a password edit), picks an exclusive option, types
# a folder and chooses another through the Browse button's folder dialog, picks
# a file through the file-open dialog and uses the mouse on a panel; the values
# and the events' arguments reach the script (checked in its log by the
# walker), the installation runs and is removed again. The same pages are
# walked in German. A picture of every page and dialog is kept in the build
# tree (build/screenshots/script-pages/*.png) for people to look at.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/scripts/lib/checks.sh"
build=${ORVO_BUILD:-$here/build}
export ORVO_BUILD_DIR=$build/win32
work=$build/win32/script-pages-gui
shots=$work/shots
pictures=$build/screenshots/script-pages
walker=$build/win32/tests/wizard/walk/wizard_walk.exe
require_file "$walker" "$build/native/tools/pack/orvo-pack"
command -v Xvfb >/dev/null || fail "Xvfb is missing (package xvfb)"
command -v convert >/dev/null || fail "convert is missing (package imagemagick)"
rm -rf "$work" "$pictures"; mkdir -p "$shots" "$pictures"
"$here/scripts/wizard-packages.sh" "$work" >"$work/packages.log" 2>&1 || { cat "$work/packages.log"; fail "the packages did not build"; }
require_file "$work/pages/setup.exe"
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
. "$here/scripts/wine-env.sh" "$build/win32"
orvo_wine_prefix

# A server of its own on the X display (the headless one of earlier tests ends first).
wineserver -k 2>/dev/null || true
eval "$("$here/scripts/xvfb.sh" start)"
trap 'wineserver -k 2>/dev/null || true; "$here/scripts/xvfb.sh" stop' EXIT
export DISPLAY ORVO_KEEP_DISPLAY=1

drive_c=$WINEPREFIX/drive_c
uninstall() { # app-folder (unix path)
  local log=$work/uninstall.log
  rm -f "$log"
  "$here/scripts/wine-run.sh" "$1/unins000.exe" /VERYSILENT /SUPPRESSMSGBOXES "/LOG=$(winpath "$log")" \
    >"$log.out" 2>&1 || fail "the uninstaller in $1 failed"
  for _ in $(seq 1 150); do grep -q 'Log closed\.' "$log" 2>/dev/null && break; sleep 0.1; done
  expect_grep 'Removed all\? Yes' "$log"
}
if [ -e "$drive_c/Orvo Walk Pages/unins000.exe" ]; then uninstall "$drive_c/Orvo Walk Pages"; fi
rm -rf "${drive_c:?}/Orvo Walk Pages"

ORVO_WALK_DIR=$(winpath "$work") ORVO_WALK_SHOTS=$(winpath "$shots") \
  expect_ok "$here/scripts/wine-run.sh" "$walker" --gtest_filter=ScriptPagesWalk.* >"$work/walk.out" 2>&1 ||
  { cat "$work/walk.out"; exit 1; }
expect_grep '\[  PASSED  \] 2 tests' "$work/walk.out"
require_file "$drive_c/Orvo Walk Pages/unins000.exe"
uninstall "$drive_c/Orvo Walk Pages"

# The pictures, as PNG files.
for bmp in "$shots"/*.bmp; do
  [ -e "$bmp" ] || fail "no pictures were taken"
  convert "$bmp" "$pictures/$(basename "$bmp" .bmp).png"
done
ls "$pictures"
echo "script_pages_gui: all cases passed"
