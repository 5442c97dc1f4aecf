#!/usr/bin/env bash
# orvo-pack's dispatcher: help, unknown commands and exit codes.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/scripts/lib/checks.sh"
pack=$ORVO_BUILD/native/tools/pack/orvo-pack
work=$(work_dir pack_cli)
expect_ok "$pack" --help >"$work/help.out"
expect_grep '^commands:' "$work/help.out"
expect_code 2 "$pack" no-such-command 2>"$work/err"
expect_grep -F 'no-such-command' "$work/err"
expect_code 2 "$pack" 2>/dev/null
echo ok
