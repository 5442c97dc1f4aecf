#!/usr/bin/env bash
# Bootstraps, builds both trees (and the sanitizer tree), runs every test, and
# ends with one "N passed, N failed" line.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVO_BUILD:-$here/build}
"$here/scripts/bootstrap.sh" "$build" || exit 1
ORVO_SANITIZE=1 "$here/scripts/build.sh" || exit 1
. "$here/scripts/wine-env.sh" "$build/win32"
orvo_wine_prefix
wineserver -p </dev/null >/dev/null 2>&1 || true
wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
passed=0; failed=0
run_ctest() { # dir label
  local dir=$1 label=$2 log=$1/ctest.log
  (cd "$dir" && ctest -j "${ORVO_JOBS:-$(nproc)}" --timeout 300 --output-on-failure) >"$log" 2>&1
  local p f
  p=$(grep -E '^[0-9]+% tests passed' "$log" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+)/\2 \1/')
  if [ -z "$p" ]; then echo "$label: ctest gave no summary (log: $log)"; tail -n 30 "$log"; failed=$((failed + 1)); return; fi
  local total=${p% *} bad=${p#* }
  passed=$((passed + total - bad)); failed=$((failed + bad))
  echo "$label: $((total - bad)) of $total passed"
  [ "$bad" = 0 ] || sed -n '/The following tests FAILED/,$p' "$log"
}
run_ctest "$build/native" native
run_ctest "$build/native-asan" native-asan
run_ctest "$build/win32" win32
for t in "$here"/tests/scripts/*.sh; do
  [ -e "$t" ] || continue
  name=$(basename "$t" .sh)
  if ORVO_BUILD="$build" bash "$t" >"$build/script-$name.log" 2>&1; then
    passed=$((passed + 1)); echo "script $name: passed"
  else
    failed=$((failed + 1)); echo "script $name: FAILED (log: $build/script-$name.log)"; tail -n 20 "$build/script-$name.log"
  fi
done
# A short run of every libFuzzer target (scripts/fuzz.sh runs them long).
if "$here/scripts/fuzz.sh" "${ORVO_FUZZ_SECONDS:-10}" >"$build/fuzz-short.log" 2>&1; then
  passed=$((passed + 1)); echo "fuzz: passed ($(grep -c ': ok' "$build/fuzz-short.log") targets)"
else
  failed=$((failed + 1)); echo "fuzz: FAILED (log: $build/fuzz-short.log)"; tail -n 20 "$build/fuzz-short.log"
fi
wineserver -k 2>/dev/null || true
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
