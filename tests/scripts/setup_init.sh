#!/usr/bin/env bash
# Whole-program test of setup initialization under Wine with packages built by
# orvo-pack: the example package in the slices and the loader layout, a
# missing and a damaged "-0.bin", and a settings file that makes the run
# silent. Checks the exit code and the log's lines exactly.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/scripts/lib/checks.sh"
build=${ORVO_BUILD:-$here/build}
export ORVO_BUILD_DIR=$build/win32
pack=$build/native/tools/pack/orvo-pack
require_file "$pack" "$build/win32/src/setup/orvosetup.exe" "$build/win32/loader/orvo-loader.exe"
work=$build/win32/setup-init-test
rm -rf "$work"; mkdir -p "$work"
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
fails=0

# The log's text: each line without its 22-character time-stamp prefix; the
# lines that name this run's paths and the Windows version are normalized.
log_text() {
  local line
  while IFS= read -r line || [ -n "$line" ]; do
    line=${line%$'\r'}
    if [[ ! "$line" =~ ^([0-9]{4}-[0-9]{2}-[0-9]{2}\ [0-9]{2}:[0-9]{2}:[0-9]{2}\ \ \ |\ {22}) ]]; then
      echo "BAD PREFIX: $line"
    fi
    line=${line:22}
    if [[ "$line" =~ ^Windows\ version:\ [0-9]+\.[0-9]{2}\.[0-9]+(\ SP[0-9]+(\.[0-9]+)?)?\ \ \(NT\ platform:\ (Yes|No)\)$ ]]; then
      line="Windows version: <version>  (NT platform: ${BASH_REMATCH[3]})"
    fi
    if [[ "$line" == "Setup command line: "* ]]; then line="Setup command line: <tail>"; fi
    if [[ "$line" =~ ^Created\ temporary\ directory:\ (.*)$ ]]; then
      echo "${BASH_REMATCH[1]}" >"$work/last-tempdir"
      line="Created temporary directory: <tmp>"
    fi
    echo "$line"
  done <"$1"
}

check() { # name want-rc got-rc want-text log
  local got
  got=$(log_text "$5" 2>/dev/null | install_lines_cut || echo "(no log)")
  if [ "$2" = "$3" ] && [ "$got" = "$4" ]; then
    echo "ok   $1"
  else
    echo "FAIL $1: exit code $3 (want $2)"
    # Shows the difference; diff's exit code is the mismatch already counted.
    diff <(echo "$4") <(echo "$got") | sed 's/^/     /' || true
    fails=$((fails + 1))
  fi
}

run() { # log exe args... ; sets rc
  local log=$1 exe=$2; shift 2
  rc=0
  "$here/scripts/wine-run.sh" "$exe" "$@" "/LOG=$(winpath "$log")" >"$log.out" 2>&1 || rc=$?
}

head_lines() { # original-exe
  printf '%s\n' "Log opened." "Setup version: Orvo Setup version 5.0.7" "Original Setup EXE: $1" \
    "Setup command line: <tail>" "Windows version: <version>  (NT platform: Yes)" "User privileges: Administrative"
}
box() { # text
  printf '%s\n' "Defaulting to OK for suppressed message box (OK):" "$1" "Got EAbort exception." \
    "Deinitializing Setup." "Log closed."
}
# A run that installs: the silent walk accepts the license and asks for the
# newest version, which a build without a vendor server only logs; the
# installation's own lines are tested elsewhere
# (run_sequence.sh); here they are cut down to the driver's first and last line.
success_tail=$(printf '%s\n' "Created temporary directory: <tmp>" \
  'Not requesting "/ui/0///getnewestversion": not a web address.' "Starting the installation process." \
  "Installation process succeeded." "Need to restart Windows? No" "Deinitializing Setup." "Log closed.")
install_lines_cut() { sed '/^Starting the installation process\.$/,/^Installation process succeeded\.$/{/^Starting the installation process\.$/b;/^Installation process succeeded\.$/b;d}'; }
# Each installing run is removed again by its uninstaller, so the prefix stays clean.
app_dir=$build/win32/wineprefix/drive_c/Program\ Files/Orvo\ Demo
uninstall_demo() {
  local log=$work/uninstall-$1.log
  "$here/scripts/wine-run.sh" "$app_dir/unins000.exe" /VERYSILENT /SUPPRESSMSGBOXES "/LOG=$(winpath "$log")" \
    >"$log.out" 2>&1 || fail "the uninstaller of the $1 run failed"
  for _ in $(seq 1 150); do grep -q 'Log closed\.' "$log" 2>/dev/null && break; sleep 0.1; done
  expect_grep 'Removed all\? Yes' "$log"
  # The uninstaller removes its own program and log after its log closed; the
  # next installation must not find them (it would take the next number).
  for _ in $(seq 1 150); do
    if [ ! -e "$app_dir/unins000.exe" ] && [ ! -e "$app_dir/unins000.dat" ]; then break; fi
    sleep 0.1
  done
  [ ! -e "$app_dir/unins000.exe" ] || fail "the uninstaller of the $1 run left its program behind"
  [ ! -e "$app_dir/unins000.dat" ] || fail "the uninstaller of the $1 run left its log behind"
}

# The variants are written beside a copy of the demo project, whose relative
# source paths then still resolve.
demo=$work/demo
cp -r "$here/examples/demo" "$demo"

# 1. The example package, slices layout.
expect_ok "$pack" build "$demo/demo.json" -o "$work/slices" >"$work/pack-slices.out" 2>&1
run "$work/slices.log" "$work/slices/setup.exe" /VERYSILENT /SUPPRESSMSGBOXES
check "slices package: initialization succeeds, the silent run installs, exit code 0" 0 "$rc" \
  "$(head_lines "$(winpath "$work/slices/setup.exe")"; echo "$success_tail")" "$work/slices.log"
uninstall_demo slices
tmp=$(cat "$work/last-tempdir" 2>/dev/null || echo "")
unixtmp=$(echo "${tmp#C:}" | tr '\\' '/')
if [ -n "$tmp" ] && [ ! -e "$build/win32/wineprefix/drive_c$unixtmp" ]; then echo "ok   temporary directory removed"
elif [ -z "$tmp" ]; then echo "FAIL no temporary directory logged"; fails=$((fails + 1))
else echo "FAIL temporary directory $tmp left behind"; fails=$((fails + 1)); fi

# 2. The loader layout: the loader starts the engine with "/SL4" and the offsets.
sed 's/"Layout": "slices"/"Layout": "loader"/' "$demo/demo.json" >"$demo/loader.json"
expect_differ "$demo/loader.json" "$demo/demo.json"
expect_ok "$pack" build "$demo/loader.json" -o "$work/loader" >"$work/pack-loader.out" 2>&1
run "$work/loader.log" "$work/loader/setup.exe" /VERYSILENT /SUPPRESSMSGBOXES
check "loader package: setup data read from the loader's file" 0 "$rc" \
  "$(head_lines "$(winpath "$work/loader/setup.exe")"; echo "$success_tail")" "$work/loader.log"
uninstall_demo loader

# 2b. zlib data with encryption: the package's _ovdecmp.dll and _ovcrypt.dll
# are written to the temporary directory, loaded by full path and bound.
sed 's/"Compression": {"Method": "lzma"/"Password": "secret", "Compression": {"Method": "zlib"/' \
  "$demo/demo.json" >"$demo/zlib.json"
expect_differ "$demo/zlib.json" "$demo/demo.json"
expect_ok "$pack" build "$demo/zlib.json" -o "$work/zlib" >"$work/pack-zlib.out" 2>&1
run "$work/zlib.log" "$work/zlib/setup.exe" /VERYSILENT /SUPPRESSMSGBOXES /PASSWORD=secret
check "zlib and encrypted package: both libraries bound" 0 "$rc" \
  "$(head_lines "$(winpath "$work/zlib/setup.exe")"; echo "$success_tail")" "$work/zlib.log"
uninstall_demo zlib

# 3. A missing "-0.bin" beside the engine.
mkdir -p "$work/missing"; cp "$work/slices/setup.exe" "$work/missing/"
run "$work/missing.log" "$work/missing/setup.exe" /VERYSILENT /SUPPRESSMSGBOXES
check "missing setup-0.bin: message 150, exit code 1" 1 "$rc" \
  "$(head_lines "$(winpath "$work/missing/setup.exe")"; box "The file setup-0.bin is missing from the installation directory. Please correct the problem or obtain a new copy of the program.")" \
  "$work/missing.log"

# 4. Damaged setup data: corrupt compressed data (148), a wrong identification (149).
mkdir -p "$work/damaged"; cp "$work/slices/setup.exe" "$work/slices/setup-0.bin" "$work/damaged/"
printf 'XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX' | dd of="$work/damaged/setup-0.bin" bs=1 seek=300 conv=notrunc status=none
run "$work/damaged148.log" "$work/damaged/setup.exe" /VERYSILENT /SUPPRESSMSGBOXES
check "corrupt compressed data: message 148, exit code 1" 1 "$rc" \
  "$(head_lines "$(winpath "$work/damaged/setup.exe")"; box "The setup files are corrupted. Please obtain a new copy of the program.")" \
  "$work/damaged148.log"
printf 'Orvo Setup Setup Data (4.0.0)' | dd of="$work/damaged/setup-0.bin" bs=1 seek=0 conv=notrunc status=none
run "$work/damaged149.log" "$work/damaged/setup.exe" /VERYSILENT /SUPPRESSMSGBOXES
check "wrong identification: message 149, exit code 1" 1 "$rc" \
  "$(head_lines "$(winpath "$work/damaged/setup.exe")"; box "The setup files are corrupted, or are incompatible with this version of Setup. Please correct the problem or obtain a new copy of the program.")" \
  "$work/damaged149.log"

# 5. "/LoadInf=" with Silent=1: the run is silent, so "/SUPPRESSMSGBOXES" takes effect.
printf '[Setup]\r\nSilent=1\r\n' >"$work/silent.ini"
run "$work/loadinf.log" "$work/missing/setup.exe" "/LoadInf=$(winpath "$work/silent.ini")" /SUPPRESSMSGBOXES
check "settings file with Silent=1 makes the run silent" 1 "$rc" \
  "$(head_lines "$(winpath "$work/missing/setup.exe")"; box "The file setup-0.bin is missing from the installation directory. Please correct the problem or obtain a new copy of the program.")" \
  "$work/loadinf.log"

if [ "$fails" = 0 ]; then echo "setup_init: all cases passed"; else echo "setup_init: $fails failed"; fi
[ "$fails" = 0 ]
