# Shared by the screenshot scripts of the small demo programs: sourced with
# `out` (the picture folder), `demo` (the demo program), `window` (an extended
# regular expression matching the quoted title of the window to wait for) and
# `here`/`build` set. Builds first when the demo is missing, starts Xvfb and a
# kept Wine server, and defines `shot NAME ARGS...`, which runs the demo with
# ARGS and saves the trimmed screen as $out/NAME.png.
[ -x "$demo" ] || "$here/scripts/build.sh"
mkdir -p "$out"
rm -f "$out"/*.png
. "$here/scripts/wine-env.sh" "$build/win32"
orvo_wine_prefix
eval "$("$here/scripts/xvfb.sh" start)"
scratch=$(mktemp -d)
trap '"$here/scripts/xvfb.sh" stop; wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
export ORVO_KEEP_DISPLAY=1
wineserver -p </dev/null >/dev/null 2>&1 || true

shot() { # name, then the demo's arguments
  local name=$1; shift
  wine "$demo" "$@" </dev/null >/dev/null 2>&1 &
  local pid=$!
  local ok=0
  for _ in $(seq 100); do
    if xwininfo -root -tree 2>/dev/null | grep -qE "$window"; then ok=1; break; fi
    sleep 0.1
  done
  sleep 1
  if [ $ok = 1 ]; then
    import -window root "$scratch/root.png"
    convert "$scratch/root.png" -trim +repage "$out/$name.png"
    echo "screenshot: $out/$name.png"
  else
    echo "$(basename "$0"): no window for $name" >&2
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  wineserver -p </dev/null >/dev/null 2>&1 || true
}
