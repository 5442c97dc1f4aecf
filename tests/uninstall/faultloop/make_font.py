#!/usr/bin/env python3
# Writes a minimal TrueType font (one empty glyph) whose family name is given,
# so the fault loop installs a font no other program has loaded.
#   make_font.py OUT.ttf "Family Name"
import struct
import sys


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def name_table(family):
    records, strings = [], b""
    names = {1: family, 2: "Regular", 3: family + " Regular", 4: family + " Regular", 5: "Version 1.0",
             6: family.replace(" ", "") + "-Regular"}
    for nid, text in names.items():
        for platform, encoding, lang, raw in ((1, 0, 0, text.encode("latin-1")),
                                              (3, 1, 0x409, text.encode("utf-16-be"))):
            records.append((platform, encoding, lang, nid, len(raw), len(strings)))
            strings += raw
    records.sort()
    header = struct.pack(">HHH", 0, len(records), 6 + 12 * len(records))
    return header + b"".join(struct.pack(">6H", *r) for r in records) + strings


def font(family):
    upm = 1000
    tables = {
        b"head": struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, upm,
                             0, 0, 0, 0, 0, 0, 0, 8, 2, 0, 0),
        b"hhea": struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, 800, -200, 0, 500, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1),
        b"maxp": struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0),
        b"OS/2": struct.pack(">HhHHHhhhhhhhhhhh10sIIII4sHHHhhhHH", 1, 500, 400, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                             b"\0" * 10, 1, 0, 0, 0, b"ORVO", 0x40, 0x20, 0x20, 800, -200, 0, 800, 200) +
                 struct.pack(">II", 1, 0),
        b"hmtx": struct.pack(">Hh", 500, 0),
        b"loca": struct.pack(">HH", 0, 0),
        b"glyf": b"",
        # cmap format 4 with only the closing segment: no character maps to a glyph.
        b"cmap": struct.pack(">HHHHI", 0, 1, 3, 1, 12) +
                 struct.pack(">HHHHHHHHHHHH", 4, 24, 0, 2, 2, 0, 0, 0xFFFF, 0, 0xFFFF, 1, 0),
        b"post": struct.pack(">IIhhIIIII", 0x00030000, 0, -100, 50, 0, 0, 0, 0, 0),
        b"name": name_table(family),
    }
    tags = sorted(tables)
    count = len(tags)
    entry_selector = count.bit_length() - 1
    search_range = 16 << entry_selector
    out = struct.pack(">IHHHH", 0x00010000, count, search_range, entry_selector, count * 16 - search_range)
    offset = 12 + 16 * count
    body = b""
    for tag in tags:
        data = tables[tag]
        out += struct.pack(">4sIII", tag, checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    return out + body


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as f:
        f.write(font(sys.argv[2]))
