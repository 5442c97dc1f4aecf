#!/usr/bin/env bash
# orvo-pack build and inspect on the demo project: reproducible output, the
# setup data read back field by field, and project errors that name the field.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
pack=$ORVO_BUILD/native/tools/pack/orvo-pack
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$pack" build "$here/examples/demo/demo.json" -o "$work/a" --seed 42 >/dev/null
"$pack" build "$here/examples/demo/demo.json" -o "$work/b" --seed 42 >/dev/null
for f in setup-0.bin setup-1.bin; do cmp "$work/a/$f" "$work/b/$f"; done
"$pack" build "$here/examples/demo/demo.json" -o "$work/c" --seed 43 >/dev/null

"$pack" inspect "$work/a/setup-0.bin" >"$work/inspect.json"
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
"$pack" verify "$work/a/setup-0.bin" >/dev/null
"$pack" extract "$work/a/setup-0.bin" "$work/x" >/dev/null
cmp "$work/x/app/readme.txt" "$here/examples/demo/files/readme.txt"
cmp "$work/x/app/LICENSE.txt" "$here/examples/demo/files/license.txt"
cmp "$work/x/app/docs/guide.txt" "$here/examples/demo/files/docs/guide.txt"

# Every compression method, and an encrypted package, verify.
for method in stored zlib bzip2 lzma; do
  python3 - "$here/examples/demo/demo.json" "$work/m.json" "$method" "$here/examples/demo" <<'PY'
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
  if [ "$method" = zlib ] || [ "$method" = bzip2 ]; then
    [ -f "$ORVO_BUILD/win32/dlls/ovdecmp/_ovdecmp.dll" ] || continue
  fi
  "$pack" build "$work/m.json" -o "$work/m-$method" --seed 5 >/dev/null 2>&1
  "$pack" verify "$work/m-$method/setup-0.bin" --password secret >/dev/null
done

# Errors name the project file, the field and the problem; exit code 1.
expect_error() { # json-text expected-substring
  printf '%s' "$1" >"$work/bad.json"
  set +e
  "$pack" build "$work/bad.json" -o "$work/out" 2>"$work/err" >/dev/null
  rc=$?
  set -e
  [ "$rc" = 1 ] || { echo "exit code $rc for: $1"; exit 1; }
  grep -qF "$2" "$work/err" || { echo "expected \"$2\", got: $(cat "$work/err")"; exit 1; }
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
"$pack" build "$work/min.json" -o "$work/min" --seed 1 >/dev/null
"$pack" inspect "$work/min/setup-0.bin" | python3 -c '
import json, sys
j = json.load(sys.stdin)
assert j["RunEntries"][0]["Options"] == ["PostInstall", "SkipIfSilent"], j["RunEntries"][0]["Options"]
assert j["FileLocationEntries"] == []'

# Damaged setup data: the engine's message for corrupt data.
head -c 2000 "$work/a/setup-0.bin" >"$work/cut-0.bin"
set +e
"$pack" inspect "$work/cut-0.bin" >/dev/null 2>"$work/err"; rc=$?
set -e
[ "$rc" = 1 ] && grep -qF "The setup files are corrupted. Please obtain a new copy of the program." "$work/err"

# The setup data inside a loader executable, when the Win32 tree has the loader.
if [ -f "$ORVO_BUILD/win32/loader/orvo-loader.exe" ] && [ -f "$ORVO_BUILD/win32/src/setup/orvosetup.exe" ]; then
  sed 's/"Layout": "slices"/"Layout": "loader"/' "$here/examples/demo/demo.json" >"$here/examples/demo/.loader-test.json"
  "$pack" build "$here/examples/demo/.loader-test.json" -o "$work/loader" --seed 42 >/dev/null || { rm -f "$here/examples/demo/.loader-test.json"; exit 1; }
  rm -f "$here/examples/demo/.loader-test.json"
  "$pack" inspect "$work/loader/setup.exe" | python3 -c '
import json, sys
j = json.load(sys.stdin)
assert j["SetupDataOffset"] > 0 and j["Header"]["AppId"] == "OrvoDemo"
assert len(j["FileLocationEntries"]) == 3'
fi

# PE files get the call transform unless the entry says otherwise, and still verify.
dll=$ORVO_BUILD/win32/dlls/ovcrypt/_ovcrypt.dll
if [ -f "$dll" ]; then
  printf '%s' "{$base,\"FileEntries\":[{\"Source\":\"$dll\",\"DestDir\":\"{app}\"},{\"Source\":\"$dll\",\"DestName\":\"{app}\\\\plain.dll\",\"CallOptimize\":false}]}" >"$work/pe.json"
  "$pack" build "$work/pe.json" -o "$work/pe" --seed 1 >/dev/null 2>&1
  "$pack" inspect "$work/pe/setup-0.bin" | python3 -c '
import json, sys
locs = json.load(sys.stdin)["FileLocationEntries"]
assert "CallInstructionOptimized" in locs[0]["LocationFlags"], locs[0]
assert "CallInstructionOptimized" not in locs[1]["LocationFlags"], locs[1]'
  "$pack" verify "$work/pe/setup-0.bin" >/dev/null
fi

# A script is compiled into CompiledCodeText.
printf 'function InitializeSetup(): Boolean;\nbegin\n  Result := True;\nend;\n' >"$work/ok.pas"
printf '%s' "{$base,\"Script\":\"ok.pas\"}" >"$work/script.json"
"$pack" build "$work/script.json" -o "$work/script" --seed 1 >/dev/null 2>&1
"$pack" inspect "$work/script/setup-0.bin" | python3 -c '
import json, sys
code = json.load(sys.stdin)["Header"]["CompiledCodeText"]
assert isinstance(code, dict) and len(code.get("hex", "")) > 0 or code.get("length", 0) > 0, code'

# Not a package: exit 1; usage errors: exit 2.
set +e
"$pack" inspect "$work/min.json" 2>/dev/null; [ $? = 1 ] || exit 1
"$pack" inspect 2>/dev/null; [ $? = 2 ] || exit 1
"$pack" build 2>/dev/null; [ $? = 2 ] || exit 1
set -e
echo ok
