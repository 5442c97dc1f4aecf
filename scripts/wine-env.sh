# Sourced by the Wine scripts: the private 32-bit test prefix inside a build tree.
# Usage: . scripts/wine-env.sh BUILD_DIR   (BUILD_DIR is the Win32 tree)
orvo_wine_build=${1:?wine-env.sh needs the Win32 build directory}
export WINEPREFIX=$orvo_wine_build/wineprefix WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
export HOME=$orvo_wine_build/winehome
# Headless by default: the prefix falls back to the null display driver when
# DISPLAY is unset. The Xvfb helper sets DISPLAY for tests that need to look.
[ -n "${ORVO_KEEP_DISPLAY:-}" ] || unset DISPLAY
mkdir -p "$HOME"

# Creates the prefix once (about 12 s); later calls find it ready.
orvo_wine_prefix() {
  [ -f "$WINEPREFIX/.orvo-ready" ] && return 0
  local lock=$orvo_wine_build/.wineprefix.lock
  (
    flock 9
    [ -f "$WINEPREFIX/.orvo-ready" ] && exit 0
    rm -rf "$WINEPREFIX"
    env -u DISPLAY wineboot -i >/dev/null 2>&1
    env -u DISPLAY wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11,null /f >/dev/null 2>&1
    env -u DISPLAY wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    env -u DISPLAY wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.orvo-ready"
  ) 9>"$lock"
}
