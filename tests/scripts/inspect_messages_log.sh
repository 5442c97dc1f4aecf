#!/usr/bin/env bash
# orvo-pack inspect on a messages block, an uninstaller with its "OMsg" tail, a
# ".msg" file and an uninstall log: every field by name, records by type name.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/scripts/lib/checks.sh"
pack=$ORVO_BUILD/native/tools/pack/orvo-pack
work=$(work_dir inspect_messages_log)
seeds=$here/fuzz

expect_ok "$pack" inspect "$seeds/messages/seeds/fuzz_messages/uninstaller.bin" >"$work/tail.json"
expect_ok "$pack" inspect "$seeds/messages/seeds/fuzz_messages/block.bin" >"$work/block.json"
expect_ok "$pack" inspect "$seeds/uninstlog/seeds/fuzz_uninstlog/unins000.dat" >"$work/log.json"
python3 - "$work" <<'PY'
import json, sys
w = sys.argv[1]
t = json.load(open(w + "/tail.json"))
assert t["kind"] == "messages" and t["TailOffset"] == 32 and t["BlockOffset"] == 32, t
assert t["NumMessages"] == 221 and t["NotTotalSize"] == (~t["TotalSize"]) & 0xFFFFFFFF
assert t["LanguageOptions"] == {"ID": "!ulo!000", "DialogFontName": "Tahoma", "DialogFontSize": 8}
m = t["Messages"]
assert len(m) == 221 and m[148]["Name"] == "SetupFileCorrupt"
assert m[148]["Text"] == "The setup files are corrupted. Please obtain a new copy of the program."
assert m[1]["Text"].startswith("%1 version %2\r\n")
b = json.load(open(w + "/block.json"))
assert b["kind"] == "messages" and "LanguageOptions" not in b and b["Messages"] == m
l = json.load(open(w + "/log.json"))
assert l["kind"] == "uninstall-log" and l["AppId"] == "App" and l["AppName"] == "The App"
assert l["Version"] == 33 and l["RecordCount"] == 9 and l["FlagNames"] == ["AdminInstalled", "ModernLog"]
r = l["Records"]
assert [x["Type"] for x in r] == ["utInstallBegin", "utCompiledCode", "utAppMutex", "utDeletePath", "utRemoveFile",
                                  "utRegRemoveKeyTree", "utRunProgram", "utUserDefined", "utInstallEnd"], r
assert r[0]["Strings"][:3] == ["PC", "user", "C:\\App"] and r[0]["Strings"][3] == "0000-00-00 00:00:00.000"
assert r[1]["Extra"] == "5.0.7.0" and r[1]["Strings"][1] == {"hex": "00" * 32}
assert r[4]["Extra"] == ["SharedFile", "CallChangeNotify"]
assert r[5]["Extra"] == "HKEY_LOCAL_MACHINE" and r[5]["Strings"] == ["Software\\X"]
assert r[6]["Extra"] == ["ShellExec", "ShellExecRespectWaitFlags"] and r[6]["Strings"][3] == "id"
assert r[7]["Strings"] == ["AskBeforeDelete", "C:\\App\\Data"]
PY

# A ".msg" file (block and options record) and damaged inputs.
python3 - "$seeds/messages/seeds/fuzz_messages/uninstaller.bin" "$work" <<'PY'
import sys
d = open(sys.argv[1], "rb").read()
open(sys.argv[2] + "/unins000.msg", "wb").write(d[32:-8])
bad = bytearray(d); bad[200] ^= 1
open(sys.argv[2] + "/bad.bin", "wb").write(bytes(bad))
PY
expect_ok "$pack" inspect "$work/unins000.msg" >"$work/msg.json"
python3 -c 'import json,sys; j=json.load(open(sys.argv[1])); assert j["BlockOffset"] == 0 and j["LanguageOptions"]["DialogFontSize"] == 8' "$work/msg.json"
inspect_error() { # file expected-substring
  expect_code 1 "$pack" inspect "$1" >/dev/null 2>"$work/err"
  expect_grep -F "$2" "$work/err"
}
inspect_error "$work/bad.bin" "The setup files are corrupted. Please obtain a new copy of the program."
python3 - "$seeds/uninstlog/seeds/fuzz_uninstlog/unins000.dat" "$work" <<'PY'
import sys, struct, zlib
d = bytearray(open(sys.argv[1], "rb").read())
c = bytearray(d); c[470] ^= 1
open(sys.argv[2] + "/crc.dat", "wb").write(bytes(c))
v = bytearray(d); struct.pack_into("<i", v, 320, 34); struct.pack_into("<I", v, 444, zlib.crc32(bytes(v[:444])))
open(sys.argv[2] + "/v34.dat", "wb").write(bytes(v))
PY
inspect_error "$work/crc.dat" "the uninstall log is corrupted"
inspect_error "$work/v34.dat" "version 34 is newer than 33"
echo ok
