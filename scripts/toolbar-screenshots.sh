#!/usr/bin/env bash
# Opens the toolbar download's skip and failure dialogs in English and German
# under Xvfb and saves a picture of each into build/screenshots/toolbar/ for
# people to look at. Builds first when needed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVO_BUILD:-$here/build}
out=$build/screenshots/toolbar
demo=$build/win32/tests/vendor/toolbar/orvo-skipdialogdemo.exe
[ -x "$demo" ] || "$here/scripts/build.sh"
mkdir -p "$out"
rm -f "$out"/*.png
. "$here/scripts/wine-env.sh" "$build/win32"
orvo_wine_prefix
eval "$("$here/scripts/xvfb.sh" start)"
trap '"$here/scripts/xvfb.sh" stop; wineserver -k 2>/dev/null || true' EXIT
export ORVO_KEEP_DISPLAY=1
wineserver -p </dev/null >/dev/null 2>&1 || true
scratch=$(mktemp -d)

shot() { # name, then the demo's arguments
  local name=$1; shift
  wine "$demo" "$@" </dev/null >/dev/null 2>&1 &
  local pid=$!
  local ok=0
  for _ in $(seq 100); do
    if xwininfo -root -tree 2>/dev/null | grep -qE '"(Skip Google|Google Toolbar|Installation der)'; then ok=1; break; fi
    sleep 0.1
  done
  sleep 1
  if [ $ok = 1 ]; then
    import -window root "$scratch/root.png"
    convert "$scratch/root.png" -trim +repage "$out/$name.png"
    echo "screenshot: $out/$name.png"
  else
    echo "toolbar-screenshots.sh: no window for $name" >&2
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  wineserver -p </dev/null >/dev/null 2>&1 || true
}

shot skip-en skip
shot failure-en failure
shot skip-de skip de
shot failure-de failure de
rm -rf "$scratch"
