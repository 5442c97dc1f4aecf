#!/usr/bin/env bash
# The main job on a fresh machine: install what is needed, build, and run the
# engine under Wine so its log shows what it did. Fails when a step fails: the
# bootstrap, a build, the package, an engine that crashes or writes no log, or
# a run that does not end as this build's engine ends.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVO_BUILD:-$here/build}

# How a silent run of the example package ends with this build: its exit code
# and the last log line before deinitialization. Change these two together
# with the engine.
expected_exit=3
expected_line='Installing is not part of this build: the wizard reached the installing page; nothing was installed.'

fail() { echo "demo: FAILED: $*" >&2; exit 1; }
"$here/scripts/bootstrap.sh" "$build" || fail "installing the dependencies"
"$here/scripts/build.sh" || fail "building"
. "$here/scripts/wine-env.sh" "$build/win32"
orvo_wine_prefix || fail "creating the Wine prefix"
demo=$build/demo; rm -rf "$demo"; mkdir -p "$demo"
# The example package, built by the package builder with the engine of this build.
"$build/native/tools/pack/orvo-pack" build "$here/examples/demo/demo.json" -o "$demo/package" \
  || fail "building the example package"
rc=0
ORVO_BUILD_DIR="$build/win32" "$here/scripts/wine-run.sh" "$demo/package/setup.exe" /VERYSILENT /SUPPRESSMSGBOXES \
  "/LOG=Z:$demo/setup.log" || rc=$?
echo "setup.exe ended with exit code $rc"
[ -f "$demo/setup.log" ] || fail "setup.exe wrote no log ($demo/setup.log)"
cat "$demo/setup.log"
log=$(tr -d '\r' <"$demo/setup.log" | cut -c23-)
# A run that ended as planned closes its log; a crash leaves it open.
[ "$(echo "$log" | tail -n 1)" = "Log closed." ] || fail "the log does not end with \"Log closed.\": the engine stopped early"
grep -qxF "$expected_line" <<<"$log" || fail "the log has no line \"$expected_line\""
[ "$rc" = "$expected_exit" ] || fail "exit code $rc, expected $expected_exit"
echo "demo: the engine ran as this build expects (exit code $rc: \"$expected_line\")"
