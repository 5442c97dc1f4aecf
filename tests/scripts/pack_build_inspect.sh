#!/usr/bin/env bash
# orvo-pack build and inspect on the demo project: reproducible output, the
# setup data read back field by field, and project errors that name the field.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/scripts/lib/checks.sh"
pack=$ORVO_BUILD/native/tools/pack/orvo-pack
work=$(work_dir pack_build_inspect)
demo=$work/demo
cp -r "$here/examples/demo" "$demo"

# Reproducible: the same seed gives the same bytes. The seed feeds only the
# salts, so a package without a password does not depend on it; an encrypted
# one does, and without a seed two builds differ.
for s in a:42 b:42 c:43; do expect_ok "$pack" build "$demo/demo.json" -o "$work/${s%:*}" --seed "${s#*:}" >/dev/null; done
for f in setup-0.bin setup-1.bin; do expect_same "$work/a/$f" "$work/b/$f"; expect_same "$work/a/$f" "$work/c/$f"; done
require_file "$ORVO_BUILD/win32/dlls/ovcrypt/_ovcrypt.dll"
sed '1s/^{/{"Password": "pw",/' "$demo/demo.json" >"$demo/enc.json"
for s in e42:42 f42:42 e43:43; do expect_ok "$pack" build "$demo/enc.json" -o "$work/${s%:*}" --seed "${s#*:}" >/dev/null; done
expect_ok "$pack" build "$demo/enc.json" -o "$work/e-none" >/dev/null
expect_ok "$pack" build "$demo/enc.json" -o "$work/f-none" >/dev/null
for f in setup-0.bin setup-1.bin; do
  expect_same "$work/e42/$f" "$work/f42/$f"
  expect_differ "$work/e42/$f" "$work/e43/$f"
  expect_differ "$work/e-none/$f" "$work/f-none/$f"
done

expect_ok "$pack" inspect "$work/a/setup-0.bin" >"$work/inspect.json"
python3 - "$work/inspect.json" <<'PY'
import json, sys
j = json.load(open(sys.argv[1]))
assert j["kind"] == "setup-data", j["kind"]
h = j["Header"]
assert h["AppName"] == "Orvo Demo" and h["AppId"] == "OrvoDemo"
assert h["CompressionMethod"] == 3 and "Uninstallable" in h["Options"]
assert h["NumFileEntries"] == 4 and h["NumFileLocationEntries"] == 3
# the uninstaller program comes first: type 1, no data in the package
assert j["FileEntries"][0]["FileType"] == 1 and j["FileEntries"][0]["LocationEntry"] == -1
j["FileEntries"] = j["FileEntries"][1:]
assert [l["Name"] for l in j["LanguageEntries"]] == ["en", "de"]
assert j["LanguageEntries"][1]["LanguageName"] == "Deutsch"
assert [f["DestName"] for f in j["FileEntries"]] == ["{app}\\readme.txt", "{app}\\LICENSE.txt", "{app}\\docs\\guide.txt"]
assert [f["LocationEntry"] for f in j["FileEntries"]] == [0, 1, 2]
assert "ChunkCompressed" in j["FileLocationEntries"][0]["LocationFlags"]
assert j["ComponentEntries"][0]["Options"] == ["Fixed"]
assert j["RegistryEntries"][0]["RootKey"] == 0x80000001
assert len(j["WizardImages"]) == 8
PY

# What was built verifies and extracts to the source files.
expect_ok "$pack" verify "$work/a/setup-0.bin" >/dev/null
expect_ok "$pack" extract "$work/a/setup-0.bin" "$work/x" >/dev/null
expect_same "$work/x/app/readme.txt" "$demo/files/readme.txt"
expect_same "$work/x/app/LICENSE.txt" "$demo/files/license.txt"
expect_same "$work/x/app/docs/guide.txt" "$demo/files/docs/guide.txt"

# Every compression method, and an encrypted package, verify.
for method in stored zlib bzip2 lzma; do
  python3 - "$demo/demo.json" "$work/m.json" "$method" "$demo" <<'PY'
import json, sys
j = json.load(open(sys.argv[1]))
j["Compression"] = {"Method": sys.argv[3], "SolidCompression": sys.argv[3] != "zlib"}
if sys.argv[3] == "bzip2":
    j["Password"] = "secret"
for f in j["FileEntries"]:
    f["Source"] = sys.argv[4] + "/" + f["Source"]
j["Header"]["LicenseFile"] = sys.argv[4] + "/" + j["Header"]["LicenseFile"]
json.dump(j, open(sys.argv[2], "w"))
PY
  require_file "$ORVO_BUILD/win32/dlls/ovdecmp/_ovdecmp.dll"
  expect_ok "$pack" build "$work/m.json" -o "$work/m-$method" --seed 5 >"$work/m-$method.out" 2>&1
  expect_ok "$pack" verify "$work/m-$method/setup-0.bin" --password secret >/dev/null
done
# The password is checked there: a wrong one fails.
expect_code 1 "$pack" verify "$work/m-bzip2/setup-0.bin" --password wrong >/dev/null 2>"$work/err"
expect_grep 'password is not' "$work/err"

# Errors name the project file, the field and the problem; exit code 1.
expect_error() { # json-text expected-substring
  printf '%s' "$1" >"$work/bad.json"
  expect_code 1 "$pack" build "$work/bad.json" -o "$work/out" 2>"$work/err" >/dev/null
  expect_grep -F "$2" "$work/err"
}
base='"Header":{"AppName":"A","AppVerName":"A 1","AppId":"A","DefaultDirName":"{pf}\\A"},"LanguageEntries":[{"Name":"en"}]'
expect_error "{$base,\"FileEntries\":[{\"Source\":\"x\",\"DestDir\":\"{app}\",\"DestName\":5}]}" "bad.json: FileEntries[0].DestName: expected a string"
expect_error "{$base,\"TaskEntries\":[{\"Name\":\"t\",\"Options\":[\"NoSuch\"]}]}" "TaskEntries[0].Options: unknown option \"NoSuch\""
expect_error "{$base,\"TaskEntries\":[{\"Name\":\"t\",\"Optoins\":[]}]}" "TaskEntries[0].Optoins: unknown field"
expect_error "{$base,\"IniEntries\":[{\"Options\":[8]}]}" "IniEntries[0].Options: bit number 8 is outside"
printf 'function InitializeSetup(): Boolean;\nbegin\n  Result := Frobnicate(1);\nend;\n' >"$work/code.pas"
expect_error "{$base,\"Script\":\"code.pas\"}" "code.pas(3:13): Error: Unknown identifier 'Frobnicate'"
expect_error "{$base,\"Script\":\"missing.pas\"}" "bad.json: Script: cannot read"
expect_error "{$base,\"FileEntries\":[{\"Source\":\"nothing-*.txt\",\"DestDir\":\"{app}\"}]}" "matches no file"
expect_error '{"Header":{"AppName":"A"}' "not valid JSON"

# A package with no file data still builds, and options by bit number work.
printf '%s' "{$base,\"RunEntries\":[{\"Filename\":\"x.exe\",\"Options\":[2,\"SkipIfSilent\"]}]}" >"$work/min.json"
expect_ok "$pack" build "$work/min.json" -o "$work/min" --seed 1 >/dev/null
expect_ok "$pack" inspect "$work/min/setup-0.bin" >"$work/min-inspect.json"
python3 - "$work/min-inspect.json" <<'PY'

import json, sys
j = json.load(open(sys.argv[1]))
assert j["RunEntries"][0]["Options"] == ["PostInstall", "SkipIfSilent"], j["RunEntries"][0]["Options"]
assert j["FileLocationEntries"] == []
PY

# Damaged setup data: the engine's message for corrupt data.
head -c 2000 "$work/a/setup-0.bin" >"$work/cut-0.bin"
expect_code 1 "$pack" inspect "$work/cut-0.bin" >/dev/null 2>"$work/err"
expect_grep -F "The setup files are corrupted. Please obtain a new copy of the program." "$work/err"

# The setup data inside a loader executable.
require_file "$ORVO_BUILD/win32/loader/orvo-loader.exe" "$ORVO_BUILD/win32/src/setup/orvosetup.exe"
sed 's/"Layout": "slices"/"Layout": "loader"/' "$demo/demo.json" >"$demo/loader.json"
expect_differ "$demo/loader.json" "$demo/demo.json"
expect_ok "$pack" build "$demo/loader.json" -o "$work/loader" --seed 42 >/dev/null
expect_ok "$pack" inspect "$work/loader/setup.exe" >"$work/loader-inspect.json"
python3 - "$work/loader-inspect.json" <<'PY'
import json, sys
j = json.load(open(sys.argv[1]))
assert j["SetupDataOffset"] > 0 and j["Header"]["AppId"] == "OrvoDemo"
assert len(j["FileLocationEntries"]) == 3
PY

# PE files get the call transform unless the entry says otherwise, and still verify.
dll=$ORVO_BUILD/win32/dlls/ovcrypt/_ovcrypt.dll
require_file "$dll"
printf '%s' "{$base,\"FileEntries\":[{\"Source\":\"$dll\",\"DestDir\":\"{app}\"},{\"Source\":\"$dll\",\"DestName\":\"{app}\\\\plain.dll\",\"CallOptimize\":false}]}" >"$work/pe.json"
expect_ok "$pack" build "$work/pe.json" -o "$work/pe" --seed 1 >"$work/pe.out" 2>&1
expect_ok "$pack" inspect "$work/pe/setup-0.bin" >"$work/pe-inspect.json"
python3 - "$work/pe-inspect.json" <<'PY'
import json, sys
locs = json.load(open(sys.argv[1]))["FileLocationEntries"]
assert "CallInstructionOptimized" in locs[0]["LocationFlags"], locs[0]
assert "CallInstructionOptimized" not in locs[1]["LocationFlags"], locs[1]
PY
expect_ok "$pack" verify "$work/pe/setup-0.bin" >/dev/null

# A script is compiled into CompiledCodeText.
printf 'function InitializeSetup(): Boolean;\nbegin\n  Result := True;\nend;\n' >"$work/ok.pas"
printf '%s' "{$base,\"Script\":\"ok.pas\"}" >"$work/script.json"
expect_ok "$pack" build "$work/script.json" -o "$work/script" --seed 1 >"$work/script.out" 2>&1
expect_ok "$pack" inspect "$work/script/setup-0.bin" >"$work/script-inspect.json"
python3 - "$work/script-inspect.json" "$work/min-inspect.json" <<'PY'
import json, sys
code = json.load(open(sys.argv[1]))["Header"]["CompiledCodeText"]
assert isinstance(code, dict) and (len(code.get("hex", "")) > 0 or code.get("length", 0) > 0), code
# Without a script the field is empty.
none = json.load(open(sys.argv[2]))["Header"]["CompiledCodeText"]
assert none in ("", {"hex": ""}), none
PY

# Not a package: exit 1; usage errors: exit 2.
expect_code 1 "$pack" inspect "$work/min.json" 2>/dev/null
expect_code 2 "$pack" inspect 2>/dev/null
expect_code 2 "$pack" build 2>/dev/null
echo ok
