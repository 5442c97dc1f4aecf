#!/usr/bin/env python3
# Writes the seed inputs of fuzz_pascal_debuginfo (../seeds/fuzz_pascal_debuginfo/):
# debug information as the compiler saves it ("OrvoPSD1", the file name, the
# globals, then per procedure its line table and locals; counts and string
# lengths are little-endian u32, each variable is name, type name, field names).
# Beside them, nested.dbg is the compiler's own output for tests/pascal/cases/nested.pas.
import os, struct

def u32(v): return struct.pack('<I', v)
def text(s): b = s.encode(); return u32(len(b)) + b
def var(name, typ, fields=()): return text(name) + text(typ) + u32(len(fields)) + b''.join(text(f) for f in fields)
def proc(lines, locals_):
    return u32(len(lines)) + b''.join(u32(p) + u32(l) + u32(c) for p, l, c in lines) + \
        u32(len(locals_)) + b''.join(locals_)
def info(name, globals_, procs):
    return b'OrvoPSD1' + text(name) + u32(len(globals_)) + b''.join(globals_) + u32(len(procs)) + b''.join(procs)

def seed(name, data):
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'seeds', 'fuzz_pascal_debuginfo', name)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    open(out, 'wb').write(data)

seed('empty', info('', [], []))
seed('main-only', info('code.pas', [], [proc([(0, 3, 1), (4, 4, 3)], [])]))
seed('records', info('setup.pas', [var('Counter', 'Integer'), var('Point', 'TPoint', ['X', 'Y'])], [
    proc([(0, 2, 1)], []),
    proc([(0, 7, 3), (5, 8, 3), (9, 10, 5)], [var('A', 'Integer'), var('B', 'Integer'), var('Result', 'Integer')]),
    proc([(0, 14, 3)], [var('P', 'TPoint', ['X', 'Y']), var('S', 'String')]),
]))
