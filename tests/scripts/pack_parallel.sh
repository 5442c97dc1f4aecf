#!/usr/bin/env bash
# orvo-pack build on every core: the same seed gives the same bytes with one
# thread and with several (encrypted chunks included, whose salts are drawn in
# writing order); files that do not shrink go into stored chunks; the solid
# data is split into chunks; one pattern's matches are grouped by kind; and the
# package verifies and extracts to its sources.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/scripts/lib/checks.sh"
pack=$ORVO_BUILD/native/tools/pack/orvo-pack
work=$(work_dir pack_parallel)
require_file "$ORVO_BUILD/win32/dlls/ovcrypt/_ovcrypt.dll"

# Text that compresses and random bytes that do not, interleaved by name.
python3 - "$work/src" <<'PY'
import os, random, sys
root = sys.argv[1]
rnd = random.Random(7)
words = [''.join(rnd.choice('abcdefghij') for _ in range(rnd.randint(2, 8))) for _ in range(300)]
os.makedirs(f"{root}/sub", exist_ok=True)
for i in range(8):
    with open(f"{root}/{'sub/' if i % 3 == 0 else ''}f{i}.txt", "w") as f:
        f.write(' '.join(rnd.choice(words) for _ in range(120000)))
    with open(f"{root}/f{i}.dat", "wb") as f:
        f.write(rnd.randbytes(200000))
PY
cat >"$work/p.json" <<'JSON'
{
  "Header": {"AppName": "Par", "AppVerName": "Par 1", "AppId": "Par", "DefaultDirName": "{pf}\\Par"},
  "LanguageEntries": [{"Name": "en"}],
  "Compression": {"Method": "lzma", "Level": 1, "SolidCompression": true},
  "Password": "pw", "Encryption": true,
  "FileEntries": [{"Source": "src/*", "Recurse": true, "DestDir": "{app}"}]
}
JSON
for t in a:1 b:4 c:4; do
  expect_ok "$pack" build "$work/p.json" -o "$work/${t%:*}" --seed 9 --threads "${t#*:}" --chunk-size 1 >/dev/null 2>&1
done
for f in setup-0.bin setup-1.bin; do expect_same "$work/a/$f" "$work/b/$f"; expect_same "$work/b/$f" "$work/c/$f"; done
expect_code 2 "$pack" build "$work/p.json" -o "$work/d" --threads 0 2>/dev/null

expect_ok "$pack" inspect "$work/b/setup-0.bin" >"$work/inspect.json"
expect_ok python3 - "$work/inspect.json" <<'PY'
import json, sys
j = json.load(open(sys.argv[1]))
files = [f for f in j["FileEntries"] if f["LocationEntry"] >= 0]
locs = j["FileLocationEntries"]
kind = lambda f: f["DestName"].rsplit(".", 1)[1]
# grouped: every text file before every random one
assert [kind(f) for f in files] == ["txt"] * 8 + ["dat"] * 8, [kind(f) for f in files]
for f in files:
    flags = locs[f["LocationEntry"]]["LocationFlags"]
    assert ("ChunkCompressed" in flags) == (kind(f) == "txt"), (f["DestName"], flags)
    assert "ChunkEncrypted" in flags, flags
text_chunks = {locs[f["LocationEntry"]]["ChunkStart"] for f in files if kind(f) == "txt"}
assert len(text_chunks) >= 3, text_chunks  # about 6 MB of text in chunks of 1 MB
PY
expect_ok "$pack" verify "$work/b/setup-0.bin" --password pw >/dev/null
expect_ok "$pack" extract "$work/b/setup-0.bin" "$work/out" --password pw >/dev/null
expect_ok diff -r "$work/src" "$work/out/app"
echo "pack_parallel: passed"
