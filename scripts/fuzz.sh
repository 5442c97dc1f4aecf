#!/usr/bin/env bash
# Builds every libFuzzer target (fuzz_* under fuzz/<name>/) in build/fuzz with
# clang and runs each the sources define for the given number of seconds (default 60).
# A target's corpus is kept in build/fuzz/corpus/<target>; committed seeds are
# read from fuzz/<name>/seeds/<target>/ when present. Crashes are written to
# build/fuzz/artifacts/. Exit status 1 when any target failed.
set -euo pipefail
seconds=${1:-60}
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVO_BUILD:-$here/build}
dir=$build/fuzz
jobs=${ORVO_JOBS:-8}
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer"
if [ ! -f "$dir/build.ninja" ]; then
  mkdir -p "$dir"
  CC=clang CXX=clang++ cmake -S "$here" -B "$dir" -G Ninja -DORVO_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORVO_DEPS_CACHE="$build/deps-cache" -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    >"$dir.configure.log" 2>&1 || { tail -n 40 "$dir.configure.log" >&2; exit 1; }
fi
cmake --build "$dir" --target fuzz/all -j "$jobs" >"$dir.build.log" 2>&1 \
  || { tail -n 40 "$dir.build.log" >&2; echo "fuzz build failed (log: $dir.build.log)" >&2; exit 1; }
mkdir -p "$dir/artifacts"
# Targets run side by side (ORVO_FUZZ_PARALLEL at a time), so adding targets
# costs little wall time.
parallel=${ORVO_FUZZ_PARALLEL:-4}
run_one() { # exe
  local exe=$1 name corpus log s
  name=$(basename "$exe")
  corpus=$dir/corpus/$name
  log=$dir/$name.log
  mkdir -p "$corpus"
  local seeds=()
  for s in "$here"/fuzz/*/seeds/"$name"; do [ -d "$s" ] && seeds+=("$s"); done
  if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 "$exe" -max_total_time="$seconds" -timeout=20 \
       -rss_limit_mb=2560 -artifact_prefix="$dir/artifacts/$name-" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    echo "fuzz $name: ok ($(ls "$corpus" | wc -l) corpus files)" >"$log.result"
  else
    { echo "fuzz $name: FAILED (log: $log)"; grep -E 'ERROR|SUMMARY|Test unit written' "$log" | head -n 5; } >"$log.result"
  fi
}
# The targets the sources define (written at configure time), not whatever
# fuzz_* executables an earlier tree left behind.
list=$dir/fuzz-targets.txt
[ -s "$list" ] || { echo "fuzz: no target list $list" >&2; exit 1; }
targets=()
while IFS= read -r exe; do
  [ -n "$exe" ] || continue
  [ -x "$exe" ] || { echo "fuzz: target $exe was not built" >&2; exit 1; }
  targets+=("$exe")
done <"$list"
for exe in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  rm -f "$dir/$(basename "$exe").log.result"
  run_one "$exe" &
done
wait
failed=0
for exe in "${targets[@]}"; do
  r=$dir/$(basename "$exe").log.result
  if [ -f "$r" ]; then cat "$r"; else echo "fuzz $(basename "$exe"): FAILED (no result)"; fi
  grep -q ': ok' "$r" 2>/dev/null || failed=$((failed + 1))
done
echo "fuzz: ${#targets[@]} targets, $failed failed"
[ "$failed" = 0 ] && [ "${#targets[@]}" -gt 0 ]
