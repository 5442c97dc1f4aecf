#!/usr/bin/env python3
"""Draws the wizard's own pictures: the disk prompt's "DISKIMAGE", the
preparing page's "STOPIMAGE" (both 48 x 48 on pure blue, which the dialogs
replace with their own colour) and the program icon (32 x 32 and 16 x 16).
Writes src/wizard/res/*.bmp and *.ico; the files are committed, so a build
does not need this script."""
import math
import os
import struct
import sys

BLUE = (0, 0, 255)


def bmp24(pixels, w, h):
    row = (w * 3 + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):
        line = bytearray()
        for x in range(w):
            r, g, b = pixels[y][x][:3]
            line += bytes((b, g, r))
        line += b"\0" * (row - w * 3)
        data += line
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + data


def ico(images):
    """images: list of (w, h, rgba pixel rows)."""
    entries, blobs = b"", b""
    offset = 6 + 16 * len(images)
    for w, h, px in images:
        xor = bytearray()
        for y in range(h - 1, -1, -1):
            for x in range(w):
                r, g, b, a = px[y][x]
                xor += bytes((b, g, r, a))
        mask_row = ((w + 31) // 32) * 4
        mask = bytearray()
        for y in range(h - 1, -1, -1):
            bits = bytearray(mask_row)
            for x in range(w):
                if px[y][x][3] == 0:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bits
        info = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
        blob = info + xor + mask
        entries += struct.pack("<BBBBHHII", w, h, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
        blobs += blob
    return struct.pack("<HHH", 0, 1, len(images)) + entries + blobs


def canvas(w, h, fill):
    return [[fill for _ in range(w)] for _ in range(h)]


def rect(px, x0, y0, x1, y1, c):
    for y in range(max(0, y0), min(len(px), y1)):
        for x in range(max(0, x0), min(len(px[0]), x1)):
            px[y][x] = c


def disk_image():
    px = canvas(48, 48, BLUE)
    dark, body, metal, label = (32, 32, 40), (64, 64, 80), (176, 176, 184), (248, 248, 240)
    rect(px, 6, 6, 42, 42, dark)          # outline
    rect(px, 7, 7, 41, 41, body)
    for i in range(4):                    # the cut corner
        rect(px, 41 - 4 + i, 6 + i, 42, 7 + i, BLUE)
    rect(px, 14, 7, 34, 19, metal)        # shutter
    rect(px, 27, 9, 31, 17, body)         # shutter window
    rect(px, 11, 24, 37, 41, label)       # label
    for y in (28, 32, 36):
        rect(px, 14, y, 34, y + 1, (120, 120, 200))
    return px


def stop_image():
    px = canvas(48, 48, BLUE)
    red, edge, white = (208, 24, 24), (120, 0, 0), (255, 255, 255)
    cx = cy = 23.5
    for y in range(48):
        for x in range(48):
            dx, dy = abs(x - cx), abs(y - cy)
            # A regular octagon: inside all of |x|, |y| and |x|+|y| limits.
            d = max(dx, dy, (dx + dy) / math.sqrt(2))
            if d <= 21:
                px[y][x] = edge if d > 19 else red
    rect(px, 10, 21, 38, 27, white)
    return px


def icon(size):
    px = canvas(size, size, (0, 0, 0, 0))
    s = size / 32.0
    def box(x0, y0, x1, y1, c):
        rect(px, int(x0 * s), int(y0 * s), int(math.ceil(x1 * s)), int(math.ceil(y1 * s)), c)
    box(4, 10, 28, 30, (90, 60, 20, 255))      # the box
    box(5, 11, 27, 29, (214, 160, 80, 255))
    box(4, 10, 28, 14, (170, 120, 50, 255))    # its lid
    box(14, 2, 18, 18, (30, 110, 200, 255))    # the arrow's shaft
    for i in range(6):                         # and head
        box(10 + i, 12 + i, 22 - i, 13 + i, (30, 110, 200, 255))
    return px


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src", "wizard", "res")
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "diskimage.bmp"), "wb") as f:
        f.write(bmp24(disk_image(), 48, 48))
    with open(os.path.join(out, "stopimage.bmp"), "wb") as f:
        f.write(bmp24(stop_image(), 48, 48))
    with open(os.path.join(out, "mainicon.ico"), "wb") as f:
        f.write(ico([(32, 32, icon(32)), (16, 16, icon(16))]))


if __name__ == "__main__":
    main()
