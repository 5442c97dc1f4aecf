#!/usr/bin/env bash
# orvo-pack verify and extract on packages built from the demo project: the
# files come back byte for byte, from slices, encrypted, and from inside a
# loader executable; damage is found and named.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
pack=$ORVO_BUILD/native/tools/pack/orvo-pack
demo=$here/examples/demo
work=$(mktemp -d)
trap 'rm -rf "$work"; rm -f "$demo/.extract-test.json"' EXIT

check_files() { # extracted-folder
  cmp "$demo/files/readme.txt" "$1/app/readme.txt"
  cmp "$demo/files/license.txt" "$1/app/LICENSE.txt"
  for f in "$demo"/files/docs/*.txt; do cmp "$f" "$1/app/docs/$(basename "$f")"; done
}
variant() { # name sed-expression; builds the demo changed by the expression into $work/NAME
  sed "$2" "$demo/demo.json" >"$demo/.extract-test.json"
  "$pack" build "$demo/.extract-test.json" -o "$work/$1" --seed 7 >/dev/null
}

"$pack" build "$demo/demo.json" -o "$work/a" --seed 42 >/dev/null
"$pack" verify "$work/a/setup-0.bin" | grep -q '^OK: 2 languages'
"$pack" extract "$work/a/setup-0.bin" "$work/out-a" >/dev/null
check_files "$work/out-a"

# Encrypted: the password is needed and checked.
if [ -f "$ORVO_BUILD/win32/dlls/ovcrypt/_ovcrypt.dll" ]; then
  variant enc '1s/^{/{"Password": "s3cret pw",/'
  set +e
  "$pack" extract "$work/enc/setup-0.bin" "$work/out-enc" >/dev/null 2>"$work/err"; rc=$?
  set -e
  [ "$rc" = 1 ] && grep -q 'give --password' "$work/err"
  set +e
  "$pack" verify "$work/enc/setup-0.bin" --password wrong >/dev/null 2>"$work/err"; rc=$?
  set -e
  [ "$rc" = 1 ] && grep -q 'password is not' "$work/err"
  "$pack" verify "$work/enc/setup-0.bin" --password 's3cret pw' >/dev/null
  "$pack" extract "$work/enc/setup-0.bin" "$work/out-enc" --password 's3cret pw' >/dev/null
  check_files "$work/out-enc"
  ! cmp -s "$work/enc/setup-1.bin" "$work/a/setup-1.bin"
fi

# A truncated slice is named.
cp -r "$work/a" "$work/bad"
truncate -s 100 "$work/bad/setup-1.bin"
set +e
"$pack" verify "$work/bad/setup-0.bin" >/dev/null 2>"$work/err"; rc=$?
set -e
[ "$rc" = 1 ] && grep -q 'slice 0 ("setup-1.bin"): its header says' "$work/err" || { cat "$work/err"; exit 1; }

# One executable carrying everything.
if [ -f "$ORVO_BUILD/win32/loader/orvo-loader.exe" ] && [ -f "$ORVO_BUILD/win32/src/setup/orvosetup.exe" ]; then
  variant loader 's/"Layout": "slices"/"Layout": "loader"/'
  "$pack" verify "$work/loader/setup.exe" >/dev/null
  "$pack" extract "$work/loader/setup.exe" "$work/out-loader" >/dev/null
  check_files "$work/out-loader"
fi
echo ok
