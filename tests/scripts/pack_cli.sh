#!/usr/bin/env bash
# orvo-pack's dispatcher: help, unknown commands and exit codes.
set -euo pipefail
pack=$ORVO_BUILD/native/tools/pack/orvo-pack
"$pack" --help | grep -q '^commands:'
set +e
"$pack" no-such-command 2>/dev/null; rc=$?
set -e
[ "$rc" = 2 ] || { echo "unknown command gave $rc, expected 2"; exit 1; }
"$pack" 2>/dev/null && exit 1 || [ $? = 2 ]
echo ok
