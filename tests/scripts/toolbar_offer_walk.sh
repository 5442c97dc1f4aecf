#!/usr/bin/env bash
# The toolbar offer page of a real wizard, walked from another process: after
# the license page, its check box from the stored "GTDefault", Cancel shown
# and Back hidden, Next storing the choice; the German and Japanese texts;
# and a checked offer carried through the installation to the toolbar
# installer of the package ("InstallInfo" = "google-toolbar:offered-installed").
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/scripts/lib/checks.sh"
build=${ORVO_BUILD:-$here/build}
export ORVO_BUILD_DIR=$build/win32
walker=$build/win32/tests/wizard/offer/offer_walk.exe
require_file "$walker" "$build/native/tools/pack/orvo-pack" "$build/win32/tests/vendor/gtapi/answers/gtapi.dll"
work=$build/win32/offer-walk
rm -rf "$work"
expect_ok "$here/scripts/offer-package.sh" "$work"
record=$work/toolbar-record.txt
drive_c=$build/win32/wineprefix/drive_c
app="$drive_c/Program Files/Orvo Toolbar Offer"
rm -rf "$app"
ORVO_GTAPI_ANSWER="True 0" ORVO_OFFER_DIR="Z:${work//\//\\}" ORVO_TOOLBAR_RECORD="Z:${record//\//\\}" \
  expect_ok "$here/scripts/wine-run.sh" "$walker"
# The installer from the package started hidden with its switches, its path
# quoted (the temporary folder's name may hold blanks).
for _ in $(seq 1 50); do if [ -s "$record" ]; then break; fi; sleep 0.1; done
expect_grep -F 'GoogleToolbarInstaller_en.exe" /q /-b /r:B|show=0' "$record"
expect_grep '^.{22}Installation process succeeded' "$work/walk-en-install.log"
# The installation is removed again, so the test prefix stays as it was.
require_file "$app/unins000.exe"
expect_ok "$here/scripts/wine-run.sh" "$app/unins000.exe" /VERYSILENT /SUPPRESSMSGBOXES
for _ in $(seq 1 100); do [ -e "$app/unins000.exe" ] || break; sleep 0.1; done
. "$here/scripts/wine-env.sh" "$build/win32"
wine reg delete 'HKCU\Software\Vexil\Phone\UI' /f </dev/null >/dev/null 2>&1 || true
for lang in en de ja en-install; do
  expect_grep '^.{22}ToolbarCompatibilityCheck: Result = True, Reasons = 0.?$' "$work/walk-$lang.log"
  expect_no_grep 'Cannot load the picture|was not found' "$work/walk-$lang.log"
done
echo "toolbar_offer_walk: all cases passed"
