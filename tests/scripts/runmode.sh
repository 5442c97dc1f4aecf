#!/usr/bin/env bash
# Whole-program test of the run-mode choice: copies of orvosetup.exe with the
# mark at offset 0x30 patched, run under Wine with a fixed-name log; checks the
# exit code and the log's lines exactly.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/scripts/lib/checks.sh"
build=${ORVO_BUILD:-$here/build}
export ORVO_BUILD_DIR=$build/win32
exe=$build/win32/src/setup/orvosetup.exe
swap=$build/win32/tests/setup/runmode/orvo_swapstart.exe
require_file "$exe" "$swap"
work=$build/win32/runmode-test
rm -rf "$work"; mkdir -p "$work"
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
fails=0

# A copy of the engine with MARK (4 characters, or "" for none) at 0x30.
make_copy() { # name mark
  cp "$exe" "$work/$1"
  if [ -n "$2" ]; then printf '%s' "$2" | dd of="$work/$1" bs=1 seek=$((0x30)) conv=notrunc status=none; fi
}

# The log's text: each line without its 22-character prefix, after checking
# that the prefix is a time stamp (or 22 spaces on a continuation line).
log_text() {
  local f=$1 line
  while IFS= read -r line || [ -n "$line" ]; do
    line=${line%$'\r'}
    if [[ ! "$line" =~ ^([0-9]{4}-[0-9]{2}-[0-9]{2}\ [0-9]{2}:[0-9]{2}:[0-9]{2}\ \ \ |\ {22}) ]]; then
      echo "BAD PREFIX: $line"
    fi
    line=${line:22}
    # The version numbers depend on the Wine prefix: only their form is checked.
    if [[ "$line" =~ ^Windows\ version:\ [0-9]+\.[0-9]{2}\.[0-9]+(\ SP[0-9]+(\.[0-9]+)?)?\ \ \(NT\ platform:\ (Yes|No)\)$ ]]; then
      line="Windows version: <major.minor.build SP>  (NT platform: ${BASH_REMATCH[3]})"
    fi
    # Setup mode's first lines name the copy and its command line.
    if [[ "$line" == "Original Setup EXE: "* ]]; then line="Original Setup EXE: <exe>"; fi
    if [[ "$line" == "Setup command line: "* ]]; then line="Setup command line: <tail>"; fi
    echo "$line"
  done <"$f"
}

check() { # name want-rc got-rc want-text log
  local name=$1 want_rc=$2 rc=$3 want=$4 log=$5 got
  got=$(log_text "$log" 2>/dev/null || echo "(no log)")
  if [ "$rc" = "$want_rc" ] && [ "$got" = "$want" ]; then
    echo "ok   $name"
  else
    echo "FAIL $name: exit code $rc (want $want_rc)"
    # Shows the difference; diff's exit code is the mismatch already counted.
    diff <(echo "$want") <(echo "$got") | sed 's/^/     /' || true
    fails=$((fails + 1))
  fi
}

run_case() { # name mark want-rc want-text args...
  local name=$1 mark=$2 want_rc=$3 want=$4; shift 4
  local copy="case-$((++n)).exe" log="$work/case-$n.log" rc=0
  make_copy "$copy" "$mark"
  "$here/scripts/wine-run.sh" "$work/$copy" "$@" /VERYSILENT /SUPPRESSMSGBOXES "/LOG=$(winpath "$log")" \
    >"$work/case-$n.out" 2>&1 || rc=$?
  check "$name" "$want_rc" "$rc" "$want" "$log"
}
n=0

# Uninstall mode without its log beside the copy stops at message 176 before
# any log starts, with exit code 1; registration mode ends with 0.
uninst='(no log)'
# Registration mode shows and logs nothing; without "/REG" first it does nothing.
regsvr='(no log)'

run_case "OrUn mark selects uninstall mode" OrUn 1 "$uninst"
run_case "OrRS mark selects registration mode" OrRS 0 "$regsvr"
run_case "/UNINSTMODE wins over the OrRS mark" OrRS 1 "$uninst" /UNINSTMODE
run_case "/uninstmode in lower case wins over OrRS" OrRS 1 "$uninst" /uninstmode
run_case "/UnInstMode in mixed case, after other switches" OrRS 1 "$uninst" /x /UnInstMode
run_case "first of /REGSVRMODE and /UNINSTMODE wins" "" 0 "$regsvr" /REGSVRMODE /UNINSTMODE
run_case "first of /UNINSTMODE and /REGSVRMODE wins" "" 1 "$uninst" /uninstmode /regsvrmode
run_case "/REGSVRMODE wins over the OrUn mark" OrUn 0 "$regsvr" /RegSvrMode
# Setup mode without a package beside the copy stops at the missing setup data.
setup=$'Log opened.\nSetup version: Orvo Setup version 5.0.7\nOriginal Setup EXE: <exe>\nSetup command line: <tail>\nWindows version: <major.minor.build SP>  (NT platform: Yes)\nUser privileges: Administrative\nDefaulting to OK for suppressed message box (OK):'
setup+=$'\n'"The file case-$((n + 1))-0.bin is missing from the installation directory. Please correct the problem or obtain a new copy of the program."
setup+=$'\nGot EAbort exception.\nDeinitializing Setup.\nLog closed.'
run_case "no mark selects setup mode" "" 1 "$setup"
setup=${setup/case-$n-0.bin/case-$((n + 1))-0.bin}
run_case "a mark in the wrong case is no mark" orun 1 "$setup"

# An own file too short to hold the mark: the helper starts a copy suspended and
# puts a 50-byte file in its place before it runs.
make_copy short.exe ""
head -c 50 "$exe" >"$work/short.bin"
rc=0
out=$("$here/scripts/wine-run.sh" "$swap" "$(winpath "$work/short.exe")" "$(winpath "$work/short.bin")" \
      /VERYSILENT /SUPPRESSMSGBOXES "/LOG=$(winpath "$work/short.log")" 2>&1) || rc=$?
full=$(echo "$out" | sed -n 's/^exit code \([0-9]*\).*/\1/p')
check "a file too short for the mark ends with the top-level report and exit code 1" 1 "$full" \
  $'Log opened.\nException message:\nDefaulting to OK for suppressed message box (OK):\nEnd of file.\nLog closed.' \
  "$work/short.log"
[ "$rc" = 1 ] || { echo "FAIL wine reported exit code $rc"; fails=$((fails + 1)); }

if [ "$fails" = 0 ]; then echo "runmode: all cases passed"; else echo "runmode: $fails failed"; fi
[ "$fails" = 0 ]
