#!/usr/bin/env bash
# Runs a Win32 program under Wine in the build tree's private prefix; used by
# ctest as the cross-compiling emulator. The build tree is found from the
# program's path (ORVO_BUILD_DIR, set by ctest, wins).
set -euo pipefail
prog=${1:?usage: wine-run.sh PROGRAM.exe [ARGS...]}
build=${ORVO_BUILD_DIR:-}
if [ -z "$build" ]; then
  d=$(cd "$(dirname "$prog")" && pwd)
  while [ "$d" != / ] && [ ! -f "$d/CMakeCache.txt" ]; do d=$(dirname "$d"); done
  [ -f "$d/CMakeCache.txt" ] || { echo "wine-run: no build tree above $prog; set ORVO_BUILD_DIR" >&2; exit 2; }
  build=$d
fi
. "$(dirname "$0")/wine-env.sh" "$build"
[ -n "$WINEPREFIX" ] || { echo "wine-run: WINEPREFIX unset" >&2; exit 2; }
orvo_wine_prefix
# A persistent server keeps each start at tens of milliseconds. The first
# program a server sees starts Wine's own services, which inherit its standard
# handles and would keep a caller's output pipe open (ctest would wait for it
# to close): a throwaway first program gives them /dev/null instead.
wineserver -p </dev/null >/dev/null 2>&1 || true
wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
exec wine "$@"
