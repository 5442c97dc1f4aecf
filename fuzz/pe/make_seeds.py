#!/usr/bin/env python3
# Writes the seed inputs of fuzz_pe_version (seeds/fuzz_pe_version/): small PE
# images whose resources hold RT_VERSION / id 1 / one language -> a version
# block with VS_FIXEDFILEINFO: PE32 with one section, PE32+ (the data
# directories 16 bytes further on), and PE32 with the resources in a second section.
import os, struct

def image(pe32plus=False, second_section=False):
    opt_size = 240 if pe32plus else 224
    s = bytearray(0x600)
    s[0:2] = b'MZ'
    struct.pack_into('<I', s, 0x3C, 0x40)
    struct.pack_into('<I', s, 0x40, 0x00004550)
    nsec = 2 if second_section else 1
    struct.pack_into('<H', s, 0x46, nsec)
    struct.pack_into('<H', s, 0x54, opt_size)
    opt = 0x58
    struct.pack_into('<H', s, opt, 0x20B if pe32plus else 0x10B)
    dirs = opt + (112 if pe32plus else 96)
    res_rva, res_raw = (0x2000, 0x400) if second_section else (0x1000, 0x200)
    struct.pack_into('<II', s, dirs + 16, res_rva, 0x200)
    sh = opt + opt_size
    struct.pack_into('<IIII', s, sh + 8, 0x200, 0x1000, 0x200, 0x200)
    s[sh:sh + 5] = b'.text' if second_section else b'.rsrc'
    if second_section:
        struct.pack_into('<IIII', s, sh + 40 + 8, 0x200, 0x2000, 0x200, 0x400)
        s[sh + 40:sh + 45] = b'.rsrc'
    r = res_raw
    def directory(at, ident, target):
        struct.pack_into('<HH', s, at + 12, 0, 1)
        struct.pack_into('<II', s, at + 16, ident, target)
    directory(r, 16, 0x80000018)
    directory(r + 0x18, 1, 0x80000030)
    directory(r + 0x30, 0x409, 0x48)
    struct.pack_into('<II', s, r + 0x48, res_rva + 0x60, 0x80)
    block = r + 0x60
    struct.pack_into('<HHH', s, block, 0x80, 52, 0)
    name = 'VS_VERSION_INFO\0'.encode('utf-16-le')
    s[block + 6:block + 6 + len(name)] = name
    fixed = block + 40
    struct.pack_into('<13I', s, fixed, 0xFEEF04BD, 0x00010000, 0x00050001, 0x0A280001, 0x00050001, 0x0A280001,
                     0x3F, 0, 0x40004, 1, 0, 0, 0)
    return bytes(s)

def seed(name, data):
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'seeds', 'fuzz_pe_version', name)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    open(out, 'wb').write(data)

seed('pe32', image())
seed('pe32plus', image(pe32plus=True))
seed('two-sections', image(second_section=True))
