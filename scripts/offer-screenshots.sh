#!/usr/bin/env bash
# Walks the toolbar offer package's wizard to the offer page under Xvfb in
# English, German (long texts: the fonts shrink) and Japanese (the note in
# one piece) and saves a picture of each into build/screenshots/offer/ for
# people to look at. Builds first when needed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVO_BUILD:-$here/build}
out=$build/screenshots/offer
walker=$build/win32/tests/wizard/offer/offer_walk.exe
[ -x "$walker" ] || "$here/scripts/build.sh"
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.bmp
work=$build/win32/offer-shots
rm -rf "$work"
"$here/scripts/offer-package.sh" "$work"
. "$here/scripts/wine-env.sh" "$build/win32"
orvo_wine_prefix
eval "$("$here/scripts/xvfb.sh" start)"
trap '"$here/scripts/xvfb.sh" stop; wineserver -k 2>/dev/null || true' EXIT
export ORVO_KEEP_DISPLAY=1
# Japanese text: the dialog fonts linked to the host's VL Gothic, as on a Japanese Windows.
for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif" "MS Sans Serif" "DejaVu Sans"; do
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v "$face" \
    /t REG_MULTI_SZ /d 'VL-Gothic-Regular.ttf,VL Gothic' /f </dev/null >/dev/null 2>&1 || true
done
# The link finds its font file in the prefix's font folder; it is taken out
# again afterwards, since the other tests measure texts in this prefix.
vl=/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf
linked=$WINEPREFIX/drive_c/windows/Fonts/VL-Gothic-Regular.ttf
trap '"$here/scripts/xvfb.sh" stop; wineserver -k 2>/dev/null || true; rm -f "$linked"' EXIT
if [ -e "$vl" ]; then cp "$vl" "$linked"; fi
wineserver -k 2>/dev/null || true
wineserver -p </dev/null >/dev/null 2>&1 || true
ORVO_GTAPI_ANSWER="True 0" ORVO_OFFER_DIR="Z:${work//\//\\}" ORVO_OFFER_SHOTS="Z:${out//\//\\}" \
  wine "$walker" </dev/null >"$work/shots.log" 2>&1 || echo "offer-screenshots.sh: the walk failed (see $work/shots.log)" >&2
for bmp in "$out"/*.bmp; do
  [ -e "$bmp" ] || continue
  convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
  echo "screenshot: ${bmp%.bmp}.png"
done
