#!/usr/bin/env python3
# Writes the seed inputs of fuzz_extract (seeds/fuzz_extract/): sound packages
# in the fuzzer's input layout (40-byte record prefix, then the slice bytes):
# stored, stored across two slices, encrypted, LZMA and zlib chunks.
import hashlib, lzma, os, struct, zlib

def rc4(key, data, skip=1000):
    s = list(range(256)); j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 255; s[i], s[j] = s[j], s[i]
    i = j = 0; out = bytearray()
    for n in range(skip + len(data)):
        i = (i + 1) & 255; j = (j + s[i]) & 255; s[i], s[j] = s[j], s[i]
        k = s[(s[i] + s[j]) & 255]
        if n >= skip: out.append(data[n - skip] ^ k)
    return bytes(out)

def slice_file(body):
    return b'odska32\x1a' + struct.pack('<I', 12 + len(body)) + body

def seed(name, data, stream, flags=0, mode=0, method=0, salt=b'', split_at=None):
    body = b'zlb\x1a' + salt + stream
    if split_at is None:
        first, rest, last = slice_file(body), b'', 0
    else:
        first, rest, last = slice_file(body[:split_at]), slice_file(body[split_at:]), 1
    # FirstSlice, LastSlice-FirstSlice, ChunkStart, OffsetInChunk, DataSize,
    # ChunkCompressedSize, MD5, flags, mode, slice split, method, pad.
    prefix = struct.pack('<BBHIIi', 0, last, 12, 0, len(data), len(stream)) + hashlib.md5(data).digest() + \
        struct.pack('<BBIBB', flags, mode, len(first), method, 0)
    assert len(prefix) == 40
    out = os.path.join(os.path.dirname(__file__), 'seeds', 'fuzz_extract', name)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    open(out, 'wb').write(prefix + first + rest)

data = b'The quick brown fox jumps over the lazy dog. ' * 20
seed('stored', data, data)
seed('stored-two-slices', data, data, split_at=300)
salt = bytes(range(1, 9))
seed('encrypted', data, rc4(hashlib.md5(salt + b'pw').digest(), data), flags=0x40, mode=2, salt=salt)
alone = lzma.compress(data, format=lzma.FORMAT_ALONE)  # properties, dictionary, 8-byte size, data
seed('lzma', data, alone[:5] + alone[13:], flags=0x80, method=3)
seed('zlib', data, zlib.compress(data), flags=0x80, method=1)
