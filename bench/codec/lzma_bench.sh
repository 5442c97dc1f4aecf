#!/usr/bin/env bash
# LZMA decode benchmark: our decoder natively and (when the Win32 tree is
# built) under Wine, each against xz -dc of the same stream in the same run.
# Arguments go to the native benchmark (--size MB, --level N, --runs N, or
# files to use as the payload).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${ORVO_BUILD:-$here/build}
jobs=${ORVO_JOBS:-8}
keep=$build/bench-codec
mkdir -p "$keep"
cmake --build "$build/native" --target codec_lzma_bench -j "$jobs" >/dev/null
out=$("$build/native/bench/codec/codec_lzma_bench" --keep "$keep" "$@")
echo "$out" | grep -v '^stream '
read -r _ raw size < <(echo "$out" | grep '^stream ')
xz=$(echo "$out" | awk '/^decode xz -dc/ {print $4}')
exe=$build/win32/bench/codec/codec_lzma_bench.exe
if [ -d "$build/win32" ] && cmake --build "$build/win32" --target codec_lzma_bench -j "$jobs" >/dev/null 2>&1 && [ -f "$exe" ]; then
  wine=$("$here/scripts/wine-run.sh" "$exe" --decode "$raw" "$size" 3 | tr -d '\r')
  w=$(echo "$wine" | awk '{print $2}')
  echo "decode Wine   $w s  $(echo "$wine" | awk '{print $4}') MB/s"
  awk -v w="$w" -v x="$xz" 'BEGIN { printf "ratio Wine/xz %.2f\n", w / x }'
else
  echo "(no Win32 tree: Wine figure skipped)"
fi
rm -f "$keep"/orvo-bench.rawlzma "$keep"/orvo-bench.lzma
