#!/usr/bin/env bash
# orvo-pack build on a mixed payload (text, already-compressed data, large
# binaries, a few thousand files) as one solid LZMA package, timed beside
# "tar | xz -9" of the same payload in the same run. Prints figures and ratios;
# asserts nothing.   usage: bench/pack/pack_bench.sh [MEGABYTES]   (default 150)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${ORVO_BUILD:-$here/build}
pack=$build/native/tools/pack/orvo-pack
mb=${1:-150}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work/payload" "$mb" <<'PY'
import os, random, sys
root, mb = sys.argv[1], int(sys.argv[2])
rnd = random.Random(1)
words = [''.join(rnd.choice('abcdefghijklmnopqrstuvwxyz') for _ in range(rnd.randint(2, 10))) for _ in range(5000)]
budget = mb * 1024 * 1024
text, packed, binary = budget * 35 // 100, budget * 25 // 100, budget * 40 // 100
def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)
n = 0
while text > 0:  # a few thousand text files
    size = min(text, rnd.randint(2000, 40000))
    line = []
    out = bytearray()
    while len(out) < size:
        out += (' '.join(rnd.choice(words) for _ in range(12)) + '\n').encode()
    write(f'{root}/text/d{n % 50}/file{n}.txt', bytes(out[:size]))
    text -= size
    n += 1
i = 0
while packed > 0:  # already-compressed data: incompressible bytes
    size = min(packed, 4 * 1024 * 1024)
    write(f'{root}/media/blob{i}.jpg', rnd.randbytes(size))
    packed -= size
    i += 1
i = 0
while binary > 0:  # large binaries: structured, partly repetitive
    size = min(binary, 20 * 1024 * 1024)
    table = [rnd.randbytes(64) for _ in range(256)]
    out = bytearray()
    while len(out) < size:
        out += table[rnd.randrange(256)] if rnd.random() < 0.8 else rnd.randbytes(64)
    write(f'{root}/bin/module{i}.bin', bytes(out[:size]))
    binary -= size
    i += 1
print(f'payload: {n} text files, {mb} MB in all')
PY

cat >"$work/bench.json" <<JSON
{
  "Header": {"AppName": "Bench", "AppVerName": "Bench 1", "AppId": "Bench", "DefaultDirName": "{pf}\\\\Bench"},
  "LanguageEntries": [{"Name": "en"}],
  "Compression": {"Method": "lzma", "Level": 9, "SolidCompression": true},
  "FileEntries": [{"Source": "payload/*", "Recurse": true, "DestDir": "{app}"}]
}
JSON

now() { date +%s.%N; }
t0=$(now)
"$pack" build "$work/bench.json" -o "$work/out" --seed 1 >/dev/null 2>&1
t1=$(now)
(cd "$work" && tar cf - payload | xz -9 -T1 >"$work/payload.tar.xz")
t2=$(now)
pkg=$(cat "$work"/out/setup-*.bin | wc -c)
xzs=$(wc -c <"$work/payload.tar.xz")
python3 - "$t0" "$t1" "$t2" "$pkg" "$xzs" <<'PY'
import sys
t0, t1, t2 = map(float, sys.argv[1:4]); pkg, xz = int(sys.argv[4]), int(sys.argv[5])
b, x = t1 - t0, t2 - t1
print(f'orvo-pack build: {b:8.2f} s   package {pkg / 1048576:8.2f} MB')
print(f'tar | xz -9    : {x:8.2f} s   archive {xz / 1048576:8.2f} MB')
print(f'ratios (orvo-pack / xz): time {b / x:.2f}, size {pkg / xz:.3f}')
PY
