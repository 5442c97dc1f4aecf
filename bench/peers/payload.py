#!/usr/bin/env python3
"""Deterministic application-like payloads for the peer benchmark.

usage: payload.py big|small FOLDER

"big" is about 150 MB in about 2,000 files, "small" about 5 MB in about 200;
both in nested folders, a third (by size) compressible text and source, a
third executables and libraries, a third already-compressed data (images,
archives, media: bytes no compressor shrinks). The same name always gives the
same files, byte for byte.
"""
import os
import random
import sys

SIZES = {"big": (150 << 20, 2000), "small": (5 << 20, 200)}


def main():
    kind, root = sys.argv[1], sys.argv[2]
    total, count = SIZES[kind]
    rnd = random.Random(f"orvo-peers-{kind}")
    third = total // 3

    # Text and source: lines drawn from a shared pool of identifiers and
    # keywords, like the sources and documents of one application.
    words = ["".join(rnd.choice("abcdefghijklmnopqrstuvwxyz_") for _ in range(rnd.randint(2, 12)))
             for _ in range(4000)]
    words += ["if", "else", "return", "for", "while", "int", "const", "void", "struct", "the", "and", "of"] * 40
    pool = []
    for _ in range(30000):
        indent = " " * (2 * rnd.randint(0, 4))
        body = " ".join(rnd.choice(words) for _ in range(rnd.randint(1, 12)))
        end = rnd.choice([";", " {", "}", "", ".", ","])
        pool.append((indent + body + end + "\n").encode())

    # Machine code: a library of instruction-like byte runs with calls (E8 and a
    # relative address) between them, plus string tables and zero padding.
    blocks = [bytes(rnd.choice(b"\x8b\x89\x83\x55\x56\x57\x5d\x5e\x5f\xc3\x50\x51\x52\x53\x74\x75\xeb\x0f\x85\x84"
                               b"\x45\xec\xf8\x04\x08\x10\x00\x01\xff\xe5\xc7\x48\x8d\x24\x44")
                    for _ in range(rnd.randint(6, 40))) for _ in range(3000)]
    weights = [1.0 / (i + 1) for i in range(len(blocks))]
    strings = [w.encode() + b"\0" for w in words]

    def text_file(size):
        out = bytearray()
        while len(out) < size:
            out += b"".join(rnd.choices(pool, k=64))
        return bytes(out[:size])

    def binary_file(size):
        out = bytearray(b"MZ\x90\x00" + bytes(60))
        while len(out) < size:
            r = rnd.random()
            if r < 0.75:
                for b in rnd.choices(blocks, weights, k=32):
                    out += b + b"\xe8" + rnd.randrange(1 << 20).to_bytes(4, "little")
            elif r < 0.9:
                out += b"".join(rnd.choices(strings, k=64))
            elif r < 0.95:
                out += bytes(rnd.randrange(256, 4096))
            else:
                out += rnd.randbytes(rnd.randrange(256, 4096))  # tables, resources
        return bytes(out[:size])

    def media_file(size):
        return rnd.randbytes(size)

    kinds = [  # (share of the files, generator, extensions)
        (0.55, text_file, [".txt", ".c", ".h", ".html", ".xml", ".ini", ".js", ".css"]),
        (0.2, binary_file, [".dll", ".exe", ".ocx"]),
        (0.25, media_file, [".png", ".jpg", ".zip", ".mp3", ".ogg", ".cab"]),
    ]
    folders = [""]
    for i in range(count // 25):
        parent = rnd.choice(folders)
        if parent.count("/") < 4:
            folders.append(f"{parent}{rnd.choice(words)}{i}/")
    written = 0
    for share, make, exts in kinds:
        n = max(1, round(count * share))
        # Sizes from a long-tailed distribution, scaled to a third of the total.
        raw = [rnd.paretovariate(1.2) for _ in range(n)]
        scale = third / sum(raw)
        sizes = [max(16, int(r * scale)) for r in raw]
        sizes[-1] += third - sum(sizes)
        for i, size in enumerate(sizes):
            path = os.path.join(root, rnd.choice(folders), f"f{written:04d}_{i}{rnd.choice(exts)}")
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(make(max(16, size)))
            written += 1
    print(f"payload {kind}: {written} files in {len(folders)} folders, {total >> 20} MB")


if __name__ == "__main__":
    main()
