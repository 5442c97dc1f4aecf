#!/usr/bin/env bash
# Configures and builds both trees: build/native and build/win32.
# ORVO_SANITIZE=1 also builds build/native-asan with ASan+UBSan.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVO_BUILD:-$here/build}
jobs=${ORVO_JOBS:-$(nproc)}
cfg() { # dir extra-args...
  local dir=$1; shift
  # Configuring every time (seconds on a configured tree) picks up new folders.
  cmake -S "$here" -B "$dir" -G Ninja -DORVO_DEPS_CACHE="$build/deps-cache" "$@" >"$dir.configure.log" 2>&1 \
    || { cat "$dir.configure.log" >&2; exit 1; }
  cmake --build "$dir" -j "$jobs" >"$dir.build.log" 2>&1 || { tail -n 60 "$dir.build.log" >&2; echo "build failed: $dir (log: $dir.build.log)" >&2; exit 1; }
}
mkdir -p "$build"
cfg "$build/native"
cfg "$build/win32" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-i686.cmake"
if [ "${ORVO_SANITIZE:-0}" = 1 ]; then
  cfg "$build/native-asan" -DORVO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
fi
echo "built: $build/native $build/win32"
