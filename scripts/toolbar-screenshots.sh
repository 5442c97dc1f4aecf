#!/usr/bin/env bash
# Opens the toolbar download's skip and failure dialogs in English and German
# under Xvfb and saves a picture of each into build/screenshots/toolbar/ for
# people to look at. Builds first when needed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVO_BUILD:-$here/build}
out=$build/screenshots/toolbar
demo=$build/win32/tests/vendor/toolbar/orvo-skipdialogdemo.exe
window='"(Skip Google|Google Toolbar|Installation der)'
. "$here/scripts/lib/demo-shots.sh"

shot skip-en skip
shot failure-en failure
shot skip-de skip de
shot failure-de failure de
