#!/usr/bin/env bash
# The main job on a fresh machine: install what is needed, build, and run the
# engine under Wine so its log shows what it did.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVO_BUILD:-$here/build}
"$here/scripts/bootstrap.sh" "$build"
"$here/scripts/build.sh"
. "$here/scripts/wine-env.sh" "$build/win32"
orvo_wine_prefix
demo=$build/demo; rm -rf "$demo"; mkdir -p "$demo"
# The example package, built by the package builder with the engine of this build.
"$build/native/tools/pack/orvo-pack" build "$here/examples/demo/demo.json" -o "$demo/package"
set +e
ORVO_BUILD_DIR="$build/win32" "$here/scripts/wine-run.sh" "$demo/package/setup.exe" /VERYSILENT /SUPPRESSMSGBOXES "/LOG=Z:$demo/setup.log"
rc=$?
set -e
echo "setup.exe ended with exit code $rc (1 while this build has no wizard: nothing was installed)"
[ -f "$demo/setup.log" ] && cat "$demo/setup.log"
exit 0
