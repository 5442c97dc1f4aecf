#!/usr/bin/env bash
# The fault loop: a package with folders, files, a read-only file, a font, a
# shortcut, INI entries and registry values of every type is installed over an
# older installation of the same application (its uninstall log is appended
# to), failing the Nth system call for N = 1, 2, ... until the installation
# succeeds. After every failed run the files under the test area, the start
# menu, the fonts folder, WIN.INI and the registry subtrees the package touches
# must equal their state before, byte for byte; so must they after a cancel
# during file extraction. The Ns are shared out among workers, each in its own
# copy of the test prefix with its own wineserver.
# Not covered yet: the older installation writes no uninstall registration
# key, because a reinstall that fails after rewriting that key still takes the
# older installation's key away (its removal is recorded when the key is
# written); giving old.json "CreateUninstallRegKey" shows those Ns.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${ORVO_BUILD:-$here/build}
. "$here/tests/scripts/lib/checks.sh"
win32=$build/win32
pack=$build/native/tools/pack/orvo-pack
driver=$win32/tests/install/driver/install_driver.exe
loop=$win32/tests/uninstall/faultloop/fault_loop.exe
src=$here/tests/uninstall/faultloop
require_file "$pack" "$driver" "$loop" "$win32/tests/install/orvo_test_server.dll"
. "$here/scripts/wine-env.sh" "$win32"
orvo_wine_prefix
jobs=${ORVO_FAULT_LOOP_JOBS:-4}
work=$win32/fault-loop-test
winpath() { local p=${1//\//\\}; echo "Z:$p"; }

for i in $(seq 1 "$jobs"); do WINEPREFIX=$work/prefix-$i wineserver -k 2>/dev/null || true; done
rm -rf "$work"
mkdir -p "$work/project"
cleanup() {
  local i
  for i in $(seq 1 "$jobs"); do WINEPREFIX=$work/prefix-$i wineserver -k 2>/dev/null || true; done
  rm -rf "$work"/prefix-*
}
# ORVO_KEEP_SCRATCH keeps the workers' prefixes for a look after a failure.
[ -n "${ORVO_KEEP_SCRATCH:-}" ] || trap cleanup EXIT
cp -r "$src/files" "$src/old.json" "$src/loop.json" "$work/project/"
# A COM server that registers itself (the registration tests' own).
cp "$win32/tests/install/orvo_test_server.dll" "$work/project/files/server.dll"
python3 "$src/make_font.py" "$work/project/files/orvoloop.ttf" "Orvo Fault Loop"
# 300 KB that do not compress: file extraction reports progress several times.
python3 -c 'import random,sys; r=random.Random(7); sys.stdout.buffer.write(bytes(r.getrandbits(8) for _ in range(300000)))' \
  >"$work/project/files/big.bin"
expect_ok "$pack" build "$work/project/old.json" -o "$work/old" >"$work/pack-old.out" 2>&1
expect_ok "$pack" build "$work/project/loop.json" -o "$work/loop" >"$work/pack-loop.out" 2>&1

area='C:\orvo-fault-area'
app="$area\\App"
watch=(--dir "$area"
       --dir 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs'
       --dir 'C:\users\root\Start Menu\Programs'
       --dir 'C:\windows\Fonts'
       --file 'C:\windows\win.ini'
       --key 'HKLM\Software\OrvoFaultLoop' --key 'HKCU\Software\OrvoFaultLoop'
       --key 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\OrvoFaultLoop_ov1'
       --key 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\OrvoFaultLoop_ov1'
       --key 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts'
       --key 'HKLM\Software\Microsoft\Windows\CurrentVersion\SharedDLLs'
       --key 'HKLM\Software\Microsoft\Windows\CurrentVersion\RunOnce')

worker() { # index
  local i=$1 cancels=()
  # Worker 1 also cancels: after each of the first progress changes, and inside
  # the first, a middle and the largest file.
  if [ "$i" = 1 ]; then cancels=(--cancel 8 --cancel-in a.txt --cancel-in big.bin --cancel-in orvoloop.ttf); fi
  export WINEPREFIX=$work/prefix-$i
  cp -a "$win32/wineprefix" "$WINEPREFIX"
  wineserver -p </dev/null >/dev/null 2>&1
  # The older installation: its files, its uninstaller and the log the new one appends to.
  wine "$driver" "$(winpath "$work/old/setup.exe")" "/DIR=$app" /VERYSILENT /SUPPRESSMSGBOXES \
    "/LOG=$(winpath "$work/old-$i.log")" </dev/null >"$work/old-$i.out" 2>&1
  grep -q "install: succeeded" "$work/old-$i.out" || { echo "older installation failed"; cat "$work/old-$i.out"; return 1; }
  wine "$loop" "$(winpath "$driver")" "$(winpath "$work/loop/setup.exe")" "$app" "${watch[@]}" \
    --first "$i" --step "$jobs" "${cancels[@]}" </dev/null 2>&1 | tr -d '\r'
  local rc=${PIPESTATUS[0]}
  wineserver -k 2>/dev/null || true
  return "$rc"
}

start=$(date +%s)
pids=()
for i in $(seq 1 "$jobs"); do
  worker "$i" >"$work/worker-$i.out" 2>&1 &
  pids+=($!)
done
rcs=()
for p in "${pids[@]}"; do
  rc=0; wait "$p" || rc=$?
  rcs+=("$rc")
done
end=$(date +%s)
for i in $(seq 1 "$jobs"); do
  echo "--- worker $i (exit ${rcs[$((i - 1))]})"
  cat "$work/worker-$i.out"
done
echo "fault loop: $jobs workers, $((end - start)) s"
for i in $(seq 1 "$jobs"); do
  expect_grep '^fault loop: calls [0-9]+, runs [0-9]+, rolled back [0-9]+, tolerated [0-9]+, cancelled [0-9]+, differing 0$' \
    "$work/worker-$i.out"
  expect_eq "${rcs[$((i - 1))]}" 0 "worker $i's exit code"
done
# Together the workers ran every N from 1 to one past the last call (the run
# that succeeds), and worker 1 also cancelled during file extraction.
calls=$(sed -n 's/^fault loop: calls \([0-9]*\),.*/\1/p' "$work/worker-1.out")
faulted=0
for i in $(seq 1 "$jobs"); do
  line=$(grep '^fault loop: calls' "$work/worker-$i.out")
  runs=$(echo "$line" | sed 's/.* runs \([0-9]*\),.*/\1/')
  cancelled=$(echo "$line" | sed 's/.* cancelled \([0-9]*\),.*/\1/')
  faulted=$((faulted + runs - cancelled))
done
expect_eq "$faulted" "$((calls + 1))" "runs with a fault"
expect_grep 'cancelled [1-9]' "$work/worker-1.out"
