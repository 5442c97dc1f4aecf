#!/usr/bin/env bash
# Time from process start to the wizard's first page under Wine, beside an
# empty program's start in the same run. Prints figures; asserts nothing.
#   usage: bench/wizard/wizard_start_bench.sh [RUNS]   (default 7)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${ORVO_BUILD:-$here/build}
work=$build/win32/wizard-bench
"$here/scripts/wizard-packages.sh" "$work" >/dev/null
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
export ORVO_BUILD_DIR=$build/win32
"$here/scripts/wine-run.sh" "$build/win32/bench/wizard/bench_wizard_start.exe" \
  "$(winpath "$work/components/setup.exe")" "$(winpath "$build/win32/bench/wizard/bench_empty_program.exe")" \
  "${1:-7}" "/LANG=en"
