#!/usr/bin/env bash
# Opens each of the engine's dialogs with sample texts under Xvfb (a German and
# a Japanese language name among them) and saves a picture of each into
# build/screenshots/ for people to look at. Builds first when needed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVO_BUILD:-$here/build}
out=$build/screenshots
demo=$build/win32/tests/wizard/demo/orvo-uidemo.exe
# The dialog is up once a top-level window with a title exists.
window='"(Setup|Browse for|Ordner|Select Comp|Komponenten|Orvo Setup controls)'
. "$here/scripts/lib/demo-shots.sh"
wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true

# Japanese text: link the dialog fonts to the host's VL Gothic (fonts-vlgothic),
# as a Japanese Windows links its dialog fonts to a Japanese face.
for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif" "MS Sans Serif" "DejaVu Sans"; do
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v "$face" \
    /t REG_MULTI_SZ /d 'VL-Gothic-Regular.ttf,VL Gothic' /f </dev/null >/dev/null 2>&1 || true
done
wineserver -k 2>/dev/null || true
wineserver -p </dev/null >/dev/null 2>&1 || true

mkdir -p "$scratch/disk2" "$scratch/Apps/Orvo Messenger" "$scratch/Apps/Tools" \
         "$scratch/menu/User/Programs/Accessories" "$scratch/menu/User/Programs/Startup" \
         "$scratch/menu/Common/Programs/Games"
zpath() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }

shot language-en language
shot language-de language --lang de --active 1 --dropdown
shot language-large-font language --font "DejaVu Sans" 11
# A Japanese language entry names a Japanese dialog font.
shot language-ja-font language --font "VL Gothic" 9 --active 2 --dropdown
shot disk-en disk --dir "$(zpath "$scratch/disk2")" --file setup-2.bin
shot disk-de disk --lang de --dir "$(zpath "$scratch/disk2")" --file setup-2.bin
shot disk-large-font disk --font "DejaVu Sans" 11 --dir "$(zpath "$scratch/disk2")" --file setup-2.bin
shot folder-en folder --path "$(zpath "$scratch/Apps/Orvo Messenger")" --newfolder "New Folder"
shot folder-de-startmenu folder --lang de --startmenu "$(zpath "$scratch/menu")" --path "Orvo Messenger" --newfolder "Orvo"
shot checklist checklist
shot checklist-buttons checklist --buttons
shot controls controls
shot controls-large-font controls --font "DejaVu Sans" 11
shot controls-ja-font controls --font "VL Gothic" 9
rm -rf "$scratch"

# The wizard of real packages: every page the walk reaches (and the agreement
# window its license page opens), in English, in German, with a large dialog
# font (its license in rich text) and with a Japanese one.
walk=$build/win32/wizard-walk
walker=$build/win32/tests/wizard/walk/wizard_walk.exe
"$here/scripts/wizard-packages.sh" "$walk" >/dev/null
shots=$walk/shots
wizard_shots() { # tag package title args...
  local tag=$1 pkg=$2 title=$3; shift 3
  rm -rf "$shots"; mkdir -p "$shots"
  ORVO_WALK_DIR="Z:${walk//\//\\}" ORVO_WALK_SHOTS="Z:${shots//\//\\}" ORVO_WALK_PACKAGE=$pkg ORVO_WALK_TITLE=$title \
    ORVO_WALK_ARGS="$*" wine "$walker" --gtest_also_run_disabled_tests --gtest_filter='WizardPictures.*' \
    </dev/null >"$walk/shots-$tag.log" 2>&1 || echo "screenshots.sh: the walk of $tag stopped early" >&2
  local f
  for f in "$shots"/*.bmp; do
    [ -e "$f" ] || continue
    convert "$f" "$out/wizard-$tag-$(basename "$f" .bmp | sed "s/^$pkg-//").png"
  done
  echo "screenshots: wizard-$tag-*.png"
}
wizard_shots en demo "Orvo Demo Setup" /LANG=en
wizard_shots en-components components "Orvo Demo Setup"
wizard_shots en-password password "Orvo Demo Setup"
wizard_shots de components "Setup - Orvo Demo" /LANG=de
wizard_shots large-font largefont "Orvo Demo Setup"
wizard_shots ja-font jafont "Orvo Demo Setup"
