#!/usr/bin/env bash
# orvo-pack verify and extract on packages built from the demo project: the
# files come back byte for byte, from slices, encrypted, and from inside a
# loader executable; damage is found and named.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/scripts/lib/checks.sh"
pack=$ORVO_BUILD/native/tools/pack/orvo-pack
work=$(work_dir pack_extract_verify)
# The variants are written beside a copy of the demo project, whose relative
# source paths then still resolve.
demo=$work/demo
cp -r "$here/examples/demo" "$demo"

check_files() { # extracted-folder
  expect_same "$demo/files/readme.txt" "$1/app/readme.txt"
  expect_same "$demo/files/license.txt" "$1/app/LICENSE.txt"
  local f
  for f in "$demo"/files/docs/*.txt; do expect_same "$f" "$1/app/docs/$(basename "$f")"; done
}
variant() { # name sed-expression; builds the demo changed by the expression into $work/NAME
  sed "$2" "$demo/demo.json" >"$demo/$1.json"
  expect_differ "$demo/$1.json" "$demo/demo.json"
  expect_ok "$pack" build "$demo/$1.json" -o "$work/$1" --seed 7 >/dev/null
}

expect_ok "$pack" build "$demo/demo.json" -o "$work/a" --seed 42 >/dev/null
expect_ok "$pack" verify "$work/a/setup-0.bin" >"$work/verify-a.out"
expect_grep '^OK: 2 languages' "$work/verify-a.out"
expect_ok "$pack" extract "$work/a/setup-0.bin" "$work/out-a" >/dev/null
check_files "$work/out-a"

# Encrypted: the password is needed and checked, and the file data is not in the clear.
require_file "$ORVO_BUILD/win32/dlls/ovcrypt/_ovcrypt.dll"
variant enc '1s/^{/{"Password": "s3cret pw",/'
expect_code 1 "$pack" extract "$work/enc/setup-0.bin" "$work/out-enc" >/dev/null 2>"$work/err"
expect_grep 'give --password' "$work/err"
expect_code 1 "$pack" verify "$work/enc/setup-0.bin" --password wrong >/dev/null 2>"$work/err"
expect_grep 'password is not' "$work/err"
expect_ok "$pack" verify "$work/enc/setup-0.bin" --password 's3cret pw' >/dev/null
expect_ok "$pack" extract "$work/enc/setup-0.bin" "$work/out-enc" --password 's3cret pw' >/dev/null
check_files "$work/out-enc"
expect_differ "$work/enc/setup-1.bin" "$work/a/setup-1.bin"
# Stored data shows the files' text in the plain slice; encrypted, it must not.
variant stored 's/"Method": "lzma"/"Method": "stored"/'
variant enc-stored '1s/^{/{"Password": "s3cret pw",/; s/"Method": "lzma"/"Method": "stored"/'
text=$(sed -n 4p "$demo/files/readme.txt")
expect_grep -F "$text" "$work/stored/setup-1.bin"
expect_no_grep -F "$text" "$work/enc-stored/setup-1.bin"
expect_ok "$pack" extract "$work/enc-stored/setup-0.bin" "$work/out-enc-stored" --password 's3cret pw' >/dev/null
check_files "$work/out-enc-stored"

# A truncated slice is named.
cp -r "$work/a" "$work/bad"
truncate -s 100 "$work/bad/setup-1.bin"
expect_code 1 "$pack" verify "$work/bad/setup-0.bin" >/dev/null 2>"$work/err"
expect_grep -F 'slice 0 ("setup-1.bin"): its header says' "$work/err"

# One executable carrying everything.
require_file "$ORVO_BUILD/win32/loader/orvo-loader.exe" "$ORVO_BUILD/win32/src/setup/orvosetup.exe"
variant loader 's/"Layout": "slices"/"Layout": "loader"/'
expect_ok "$pack" verify "$work/loader/setup.exe" >/dev/null
expect_ok "$pack" extract "$work/loader/setup.exe" "$work/out-loader" >/dev/null
check_files "$work/out-loader"
echo ok
