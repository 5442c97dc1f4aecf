#!/usr/bin/env bash
# Bootstraps, builds both trees (and the sanitizer tree), runs every test, lists
# the skipped tests with their reasons, and ends with one line
# "N passed, N failed, N skipped".
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVO_BUILD:-$here/build}
"$here/scripts/bootstrap.sh" "$build" || exit 1
ORVO_SANITIZE=1 "$here/scripts/build.sh" || exit 1
. "$here/scripts/wine-env.sh" "$build/win32"
orvo_wine_prefix
# Warms up the persistent server; a failure here shows in the Wine tests.
wineserver -p </dev/null >/dev/null 2>&1 || true
wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
passed=0; failed=0; skipped=0
skips=()  # "label name: reason"
skip() { skipped=$((skipped + 1)); skips+=("$1"); }

# ctest counts a skipped test as passed in its summary, and leaves a disabled
# one out of it. Both are in its list of tests that did not run; the reasons
# come from the JUnit file's output (GoogleTest prints the GTEST_SKIP text
# between "...: Skipped" and "[  SKIPPED ]"). Prints "Skipped|Disabled TAB name: reason".
ctest_skips() { # log junit-file
  python3 - "$1" "$2" <<'PY'
import re, sys, xml.etree.ElementTree as ET
log, junit = open(sys.argv[1], errors="replace").read(), sys.argv[2]
cases = {c.get("name"): c for c in ET.parse(junit).getroot().iter("testcase")}
listed = log.split("The following tests did not run:", 1)[1].split("\n\n", 1)[0] if "The following tests did not run:" in log else ""
for m in re.finditer(r"^\s*\d+ - (.*) \((Skipped|Disabled)\)$", listed, re.M):
    name, kind = m.group(1), m.group(2)
    case = cases.get(name)
    out = (case.findtext("system-out") or "").splitlines() if case is not None else []
    reason = []
    for i, line in enumerate(out):
        if line.rstrip().endswith(": Skipped"):
            for more in out[i + 1:]:
                if more.startswith("[  SKIPPED ]"):
                    break
                if more.strip():
                    reason.append(more.strip())
            break
    tag = case.find("skipped") if case is not None else None
    if not reason and kind == "Disabled":
        reason = ["disabled in its test properties"]
    if not reason and tag is not None and tag.get("message"):
        reason = [tag.get("message")]
    print("%s\t%s: %s" % (kind, name, " ".join(reason) or "no reason given"))
PY
}
run_ctest() { # dir label
  local dir=$1 label=$2 log=$1/ctest.log junit=$1/ctest-junit.xml
  rm -f "$junit"
  (cd "$dir" && ctest -j "${ORVO_JOBS:-$(nproc)}" --timeout 300 --output-on-failure --output-junit "$junit") >"$log" 2>&1
  local p
  p=$(grep -E '^[0-9]+% tests passed' "$log" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+)/\2 \1/')
  if [ -z "$p" ] || [ ! -f "$junit" ]; then
    echo "$label: ctest gave no summary (log: $log)"; tail -n 30 "$log"; failed=$((failed + 1)); return
  fi
  local total=${p% *} bad=${p#* } kind what n=0 list crashed
  # Wine's loader process itself now and then dies with SIGSEGV after a test
  # program has finished (about one run in a hundred, under full load). ctest
  # calls that "SEGFAULT"; a fault inside the Windows program is a plain
  # failure instead. When every failure is of that kind, they run once more,
  # and the ones that pass are named here rather than hidden.
  crashed=$(sed -n '/The following tests FAILED/,$p' "$log" | sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (SEGFAULT)$/\1/p')
  if [ "$bad" != 0 ] && [ "$(printf '%s\n' "$crashed" | grep -c .)" = "$bad" ]; then
    if (cd "$dir" && ctest --rerun-failed --timeout 300 --output-on-failure) >"$log.rerun" 2>&1; then
      echo "$label: passed when run again after Wine crashed at their exit: $(echo $crashed)"
      bad=0
      sed -i '/The following tests FAILED/,$d' "$log"
    fi
  fi
  if ! list=$(ctest_skips "$log" "$junit"); then
    echo "$label: cannot read the skipped tests (log: $log)"; failed=$((failed + 1)); return
  fi
  while IFS=$'\t' read -r kind what; do
    [ -n "$kind" ] || continue
    skip "$label $what"
    # Skipped tests are inside ctest's total, disabled ones are not.
    [ "$kind" = Disabled ] || n=$((n + 1))
  done <<<"$list"
  passed=$((passed + total - bad - n)); failed=$((failed + bad))
  echo "$label: $((total - bad - n)) of $total passed, $bad failed, $n skipped"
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

# Tests write only inside the build tree: afterwards the work tree has no
# untracked files (ignored ones, such as the build tree, do not count).
if ! command -v git >/dev/null 2>&1 || ! git -C "$here" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  skip "work tree: not a git checkout, untracked files cannot be told apart"
  echo "work tree: not checked (not a git checkout)"
else
  untracked=$(git -C "$here" status --porcelain --untracked-files=all | sed -n 's/^?? //p')
  if [ -z "$untracked" ]; then
    passed=$((passed + 1)); echo "work tree: no untracked files"
  else
    failed=$((failed + 1)); echo "work tree: FAILED, untracked files after the tests:"; echo "$untracked" | sed 's/^/  /'
  fi
fi

if [ "$skipped" != 0 ]; then
  echo "skipped:"
  printf '  %s\n' "${skips[@]}"
fi
echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" = 0 ]
