#!/usr/bin/env bash
# Chunks decoded ahead on other threads change nothing a user can see: a
# package of several solid LZMA chunks and a stored one installs to the same
# tree with the same log with no read-ahead and with three workers; with a
# byte damaged in a middle chunk both stop at the same file with the same
# error and roll back to the same log; so they do with a byte damaged in the
# stored file, which only its digest (computed by the worker that prepared
# it) shows.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/scripts/lib/checks.sh"
win32=$ORVO_BUILD/win32
pack=$ORVO_BUILD/native/tools/pack/orvo-pack
driver=$win32/tests/install/driver/install_driver.exe
require_file "$pack" "$driver"
. "$here/scripts/wine-env.sh" "$win32"
orvo_wine_prefix
export ORVO_BUILD_DIR=$win32
work=$(work_dir read_ahead)
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
# The installations go again, so later tests see the prefix as it was.
trap 'rm -rf "$WINEPREFIX"/drive_c/OrvoReadAhead-*' EXIT

# 24 text files of 150-400 KB (about six 1 MB chunks) and a file that does not
# compress, in two folders.
python3 - "$work/files" <<'PY'
import os, random, sys
root = sys.argv[1]
r = random.Random(5)
words = [b"setup", b"chunk", b"folder", b"the", b"file", b"of", b"data", b"worker", b"log", b"a"]
for i in range(24):
    d = os.path.join(root, "part%d" % (i % 2))
    os.makedirs(d, exist_ok=True)
    n = r.randint(150000, 400000)
    out = bytearray()
    while len(out) < n:
        out += r.choice(words) + (b"\n" if r.random() < 0.1 else b" ")
    with open(os.path.join(d, "text%02d.txt" % i), "wb") as f:
        f.write(out[:n])
with open(os.path.join(root, "noise.bin"), "wb") as f:
    f.write(bytes(r.getrandbits(8) for _ in range(200000)))
PY
cat >"$work/ahead.json" <<'JSON'
{
  "Header": {"AppName": "Orvo Read Ahead", "AppVerName": "Orvo Read Ahead 1.0", "AppId": "OrvoReadAhead",
             "DefaultDirName": "C:\\OrvoReadAhead", "Options": ["CreateAppDir"]},
  "Compression": {"Method": "lzma", "Level": 5, "SolidCompression": true},
  "Output": {"Layout": "slices", "BaseFilename": "setup"},
  "LanguageEntries": [{"Name": "en", "MessagesFile": "compiler:English.txt"}],
  "FileEntries": [{"Source": "files/*", "DestDir": "{app}", "Recurse": true}]
}
JSON
expect_ok "$pack" build "$work/ahead.json" -o "$work/pkg" --chunk-size 1 >"$work/pack.log" 2>&1
cp -r "$work/pkg" "$work/damaged"
# One byte in the middle of the data, inside one of the middle chunks.
python3 - "$work/damaged/setup-1.bin" <<'PY'
import os, sys
with open(sys.argv[1], "r+b") as f:
    f.seek(os.path.getsize(sys.argv[1]) // 2)
    b = f.read(1)
    f.seek(-1, 1)
    f.write(bytes([b[0] ^ 0x5A]))
PY
# One byte inside the stored file's data: it decodes, and only the digest tells.
cp -r "$work/pkg" "$work/stored"
expect_ok "$pack" inspect "$work/pkg/setup-0.bin" >"$work/inspect.json" 2>"$work/inspect.err"
python3 - "$work/inspect.json" "$work/stored/setup-1.bin" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
entry = next(e for e in d["FileEntries"] if e["DestName"].endswith("noise.bin"))
loc = d["FileLocationEntries"][entry["LocationEntry"]]
if "ChunkCompressed" in loc["LocationFlags"]:
    sys.exit("read_ahead: noise.bin is not in a stored chunk")
with open(sys.argv[2], "r+b") as f:
    f.seek(loc["ChunkStart"] + 4 + loc["OffsetInChunk"] + loc["DataSize"] // 2)
    b = f.read(1)
    f.seek(-1, 1)
    f.write(bytes([b[0] ^ 0x01]))
PY

# install PACKAGE WORKERS NAME: installs into its own folder, keeps the tree
# and the log without the time column.
install() {
  local app=$WINEPREFIX/drive_c/OrvoReadAhead-$3
  rm -rf "$app"
  wine "$driver" "$(winpath "$1/setup.exe")" "/DIR=C:\\OrvoReadAhead-$3" "/READAHEAD=$2" /VERYSILENT \
    /SUPPRESSMSGBOXES "/LOG=$(winpath "$work/$3.log")" </dev/null >"$work/$3.out" 2>&1 || true
  # The folder name differs by run; the rest of each line must not.
  sed -e 's/^[0-9-]* [0-9:.]*  *//' -e "s/OrvoReadAhead-$3/OrvoReadAhead-N/g" "$work/$3.log" |
    grep -v -e '^Log opened' -e '^Setup version' -e '^Original Setup EXE' -e '^Setup command line' \
      -e '^Windows version' -e '^User privileges' -e '^Created temporary directory' -e '^Log closed' >"$work/$3.lines"
  mkdir -p "$work/trees"
  rm -rf "$work/trees/$3"
  if [ -d "$app" ]; then cp -r "$app" "$work/trees/$3"; else mkdir "$work/trees/$3"; fi
}

install "$work/pkg" 0 plain0
install "$work/pkg" 3 plain3
expect_grep 'install: succeeded' "$work/plain0.out"
expect_grep 'install: succeeded' "$work/plain3.out"
expect_ok diff -r "$work/files" "$work/trees/plain0"
expect_ok diff -r "$work/trees/plain0" "$work/trees/plain3"
expect_grep -c 'Successfully installed the file\.' "$work/plain0.lines"
expect_same "$work/plain0.lines" "$work/plain3.lines"

install "$work/damaged" 0 damaged0
install "$work/damaged" 3 damaged3
expect_grep 'install: failed' "$work/damaged0.out"
expect_grep 'install: failed' "$work/damaged3.out"
expect_grep 'The source file is corrupted\.' "$work/damaged0.lines"
expect_grep 'Rolling back changes\.' "$work/damaged0.lines"
# The first files were installed before the damage was met.
expect_grep 'Successfully installed the file\.' "$work/damaged0.lines"
expect_same "$work/damaged0.lines" "$work/damaged3.lines"

install "$work/stored" 0 stored0
install "$work/stored" 1 stored1
expect_grep 'install: failed' "$work/stored0.out"
expect_grep 'install: failed' "$work/stored1.out"
# The failure is at the damaged file.
sed -n 's/^Dest filename: //p' "$work/stored1.lines" | tail -n 1 >"$work/stored1.last"
expect_grep 'OrvoReadAhead-N.noise\.bin' "$work/stored1.last"
expect_grep 'The source file is corrupted\.' "$work/stored1.lines"
expect_same "$work/stored0.lines" "$work/stored1.lines"
echo "read_ahead: passed"
