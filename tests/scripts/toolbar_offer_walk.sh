#!/usr/bin/env bash
# The toolbar offer page of a real wizard, walked from another process: after
# the license page, its check box from the stored "GTDefault", Cancel shown
# and Back hidden, Next storing the choice; the German and Japanese texts.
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
ORVO_GTAPI_ANSWER="True 0" ORVO_OFFER_DIR="Z:${work//\//\\}" expect_ok "$here/scripts/wine-run.sh" "$walker"
for lang in en de ja; do
  expect_grep '^.{22}ToolbarCompatibilityCheck: Result = True, Reasons = 0.?$' "$work/walk-$lang.log"
  expect_no_grep 'Cannot load the picture|was not found' "$work/walk-$lang.log"
done
echo "toolbar_offer_walk: all cases passed"
