#!/usr/bin/env python3
# Writes the seed inputs of fuzz_loader_image (seeds/fuzz_loader_image/): small
# loader executables in the fuzzer's input layout (one mode byte, 0 = taken as
# it is, then the file): with file data, with the file data in slices, and a
# raw trailer (mode 1: the 28 field bytes whose CRC the fuzzer adds).
import os, struct, zlib

def loader(stub, engine, setup, files):
    at = len(stub)
    fields = [at, len(engine), zlib.crc32(engine), at + len(engine), len(setup)]
    after = at + len(engine) + len(setup)
    fields += [after, len(files)] if files else [0, 0]
    t = struct.pack('<7I', *fields)
    return stub + engine + setup + files + t + struct.pack('<I', zlib.crc32(t)) + b'OrvoLdr\x1a', t

def seed(name, data):
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'seeds', 'fuzz_loader_image', name)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    open(out, 'wb').write(data)

stub = b'MZ' + bytes(62) + b'loader stub'
engine = b'MZ' + bytes(30) + b'OrUn' + b'engine' * 8
setup = b'Orvo Setup Setup Data (5.0.4vxq)' + bytes(32)
whole, _ = loader(stub, engine, setup, b'zlb\x1a' + b'file data' * 4)
seed('with-file-data', b'\x00' + whole)
slices, fields = loader(stub, engine, setup, b'')
seed('slices', b'\x00' + slices)
seed('fields', b'\x01' + fields + stub + engine + setup)
