#!/usr/bin/env bash
# Opens the skinned test form (title, background, small transparent pictures)
# in English and German under Xvfb and saves a picture of each into
# build/screenshots/skin/ for people to look at. Builds first when needed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVO_BUILD:-$here/build}
out=$build/screenshots/skin
demo=$build/win32/tests/vendor/demo/orvo-skindemo.exe
window='"Vexil Setup - '
. "$here/scripts/lib/demo-shots.sh"

shot license-en --lang en
shot license-de --lang de
shot wizard-en --wizard --lang en
shot wizard-de --wizard --lang de
shot license-en-software --lang en --software
