# Sourced by the installation tests: a throwaway copy of the test prefix with
# its own wineserver, install_driver.exe runs on orvo-pack packages, and
# readers for logs, registry keys and files.
. "$here/tests/scripts/lib/checks.sh"
build=${ORVO_BUILD:-$here/build}
export ORVO_BUILD=$build
win32=$build/win32
pack=$build/native/tools/pack/orvo-pack
driver=$win32/tests/install/driver/install_driver.exe
font=/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf
require_file "$pack" "$driver" "$font"
. "$here/scripts/wine-env.sh" "$win32"
orvo_wine_prefix
scratch=$(work_dir "$(basename "$0" .sh)")
cleanup() {
  WINEPREFIX=$scratch/prefix wineserver -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
[ -z "${ORVO_KEEP_SCRATCH:-}" ] || trap - EXIT
cp -a "$WINEPREFIX" "$scratch/prefix"
export WINEPREFIX=$scratch/prefix
wineserver -p </dev/null >/dev/null 2>&1
wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
drive_c=$WINEPREFIX/drive_c
winpath() { local p=${1//\//\\}; echo "Z:$p"; }

# The log's lines without their time-stamp prefix.
log_lines() { sed -e 's/\r$//' -e 's/^.\{22\}//' "$1"; }
# Runs the driver on package folder $1 with log $2; the exit code lands in $rc.
install() {
  local pkg=$1 log=$2; shift 2
  rc=0
  wine "$driver" "$(winpath "$pkg/setup.exe")" /VERYSILENT /SUPPRESSMSGBOXES "/LOG=$(winpath "$log")" "$@" \
    </dev/null >"$log.raw" 2>&1 || rc=$?
  tr -d '\r' <"$log.raw" >"$log.out"
}
# A registry key exported as UTF-8 text.
reg_export() {
  rm -f "$scratch/export.reg"
  wine reg export "$1" "$(winpath "$scratch/export.reg")" </dev/null >/dev/null 2>&1 || { echo "(no key)"; return; }
  iconv -f UTF-16LE -t UTF-8 "$scratch/export.reg" | sed -e 's/\r$//' -e '1s/^\xEF\xBB\xBF//'
}
build_package() { # project-file out-folder
  "$pack" build "$1" -o "$2" --seed 1 >"$2.pack.log" 2>&1 || { cat "$2.pack.log"; fail "orvo-pack build $1"; }
}

# A line of a file, exactly.
expect_line() { grep -qxF -- "$1" "$2" || { cat "$2"; fail "no line '$1' in $2"; }; }
