#!/usr/bin/env bash
# orvo-pack build as package authors use it: license and information texts read
# from files (plain and RTF) and read back from the setup data; a password with
# and without encryption; names and expressions in conditions checked, with the
# file, entry and field; the Used flags; help with every option; progress and
# the closing summary.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/scripts/lib/checks.sh"
pack=$ORVO_BUILD/native/tools/pack/orvo-pack
require_file "$pack" "$ORVO_BUILD/win32/dlls/ovcrypt/_ovcrypt.dll"
work=$ORVO_BUILD/script-work/pack_authoring
rm -rf "$work" && mkdir -p "$work"
p=$work/p
mkdir -p "$p/files"
printf 'Read me first: the demo text in the clear\n' >"$p/files/readme.txt"
printf 'Licence line 1\nline 2\n' >"$p/license.txt"
printf '{\\rtf1\\ansi {\\b Lizenz}\\par}' >"$p/lizenz.rtf"
printf '\xef\xbb\xbfBefore \xc3\xa4\r\n' >"$p/before.txt"
printf 'After\n' >"$p/after-en.txt"

# project TOP-KEYS [LISTS]: writes $p/p.json (stored data, so that plain bytes would show).
project() {
  cat >"$p/p.json" <<JSON
{$1
  "Header": {"AppName": "A", "AppVerName": "A 1", "AppId": "A", "DefaultDirName": "{pf}\\\\A",
             "LicenseFile": "license.txt", "InfoBeforeFile": "before.txt"},
  "Compression": {"Method": "stored"},
  "LanguageEntries": [{"Name": "en", "InfoAfterFile": "after-en.txt"},
                      {"Name": "de", "MessagesFile": "compiler:German.txt", "LicenseFile": "lizenz.rtf"}],
  "TypeEntries": [{"Name": "full", "Typ": 1}],
  "ComponentEntries": [{"Name": "main", "Types": "full"}, {"Name": "extras", "Types": "full"}],
  "TaskEntries": [{"Name": "icon"}, {"Name": "unused"}],
  "FileEntries": [{"Source": "files/readme.txt", "DestDir": "{app}", "Components": "main", "Tasks": "icon"}]${2:+,
  $2}
}
JSON
}

# 1. Texts from files, as the engine's setup data reader gets them back.
project ""
expect_ok "$pack" build "$p/p.json" -o "$work/plain" --seed 3 >"$work/out" 2>"$work/err"
"$pack" inspect "$work/plain/setup-0.bin" >"$work/plain.json"
expect_ok python3 - "$work/plain.json" <<'PY'
import json, sys
j = json.load(open(sys.argv[1]))
h, en, de = j["Header"], j["LanguageEntries"][0], j["LanguageEntries"][1]
assert h["LicenseText"] == "Licence line 1\r\nline 2\r\n", h["LicenseText"]
assert h["InfoBeforeText"] == "Before \u00e4\r\n", h["InfoBeforeText"]
assert h["InfoAfterText"] == "", h["InfoAfterText"]
assert en["InfoAfterText"] == "After\r\n" and en["LicenseText"] == "", en
assert de["LicenseText"] == "{\\rtf1\\ansi {\\b Lizenz}\\par}", de["LicenseText"]
# Used: "main" and "icon" are named by the file entry, the others by nothing.
assert [c["Used"] for c in j["ComponentEntries"]] == [True, False], j["ComponentEntries"]
assert [t["Used"] for t in j["TaskEntries"]] == [True, False], j["TaskEntries"]
PY

# 2. A password alone: the wizard asks for it, the data stays readable.
project '"Password": "pw one", "Encryption": false,'
expect_ok "$pack" build "$p/p.json" -o "$work/pw" --seed 3 >"$work/out" 2>"$work/err"
expect_grep '^note: "Encryption" is off' "$work/out"
"$pack" inspect "$work/pw/setup-0.bin" >"$work/pw.json"
expect_ok python3 - "$work/pw.json" <<'PY'
import json, sys
j = json.load(open(sys.argv[1]))
h = j["Header"]
assert "Password" in h["Options"] and "EncryptionUsed" not in h["Options"], h["Options"]
assert h["PasswordHash"] != "0" * 32 and h["PasswordSalt"] != "0" * 16, h
assert "EncryptionLibrary" not in j
assert "ChunkEncrypted" not in j["FileLocationEntries"][0]["LocationFlags"], j["FileLocationEntries"][0]
PY
expect_grep 'the demo text in the clear' "$work/pw/setup-1.bin"
expect_ok "$pack" extract "$work/pw/setup-0.bin" "$work/x-pw" >/dev/null
expect_ok cmp "$p/files/readme.txt" "$work/x-pw/app/readme.txt"
expect_code 1 "$pack" extract "$work/pw/setup-0.bin" "$work/x-pw2" --password wrong 2>"$work/err" >/dev/null
expect_grep "the password is not the package's" "$work/err"
expect_code 1 "$pack" verify "$work/pw/setup-0.bin" --password wrong 2>"$work/err" >/dev/null
expect_grep "the password is not the package's" "$work/err"
expect_ok "$pack" verify "$work/pw/setup-0.bin" --password 'pw one' >/dev/null

# 3. A password with encryption (the default): the data is not in the clear.
project '"Password": "pw one",'
expect_ok "$pack" build "$p/p.json" -o "$work/enc" --seed 3 >"$work/out" 2>"$work/err"
expect_no_grep '^note: "Encryption"' "$work/out"
"$pack" inspect "$work/enc/setup-0.bin" >"$work/enc.json"
expect_ok python3 - "$work/enc.json" <<'PY'
import json, sys
j = json.load(open(sys.argv[1]))
h = j["Header"]
assert "Password" in h["Options"] and "EncryptionUsed" in h["Options"], h["Options"]
assert "EncryptionLibrary" in j
assert "ChunkEncrypted" in j["FileLocationEntries"][0]["LocationFlags"], j["FileLocationEntries"][0]
PY
expect_no_grep 'the demo text in the clear' "$work/enc/setup-1.bin"
expect_differ "$work/enc/setup-1.bin" "$work/pw/setup-1.bin"
expect_code 1 "$pack" extract "$work/enc/setup-0.bin" "$work/x-enc" 2>"$work/err" >/dev/null
expect_grep 'give --password' "$work/err"
expect_ok "$pack" extract "$work/enc/setup-0.bin" "$work/x-enc" --password 'pw one' >/dev/null
expect_ok cmp "$p/files/readme.txt" "$work/x-enc/app/readme.txt"

# 4. Project faults name the file, the entry and the field (exit code 1).
build_error() { # top-keys lists expected-text
  project "$1" "$2"
  expect_code 1 "$pack" build "$p/p.json" -o "$work/bad" 2>"$work/err" >/dev/null
  grep -qF -- "$3" "$work/err" || fail "expected \"$3\", got: $(cat "$work/err")"
}
build_error '' '"IconEntries": [{"IconName": "x", "Components": "main or mian"}]' \
  "orvo-pack build: $p/p.json: IconEntries[0].Components: no component named \"mian\" (the components: \"main\", \"extras\")"
build_error '' '"RunEntries": [{"Filename": "x"}, {"Filename": "y", "Tasks": "icon |"}]' \
  "orvo-pack build: $p/p.json: RunEntries[1].Tasks: the expression \"icon |\" does not parse: Invalid symbol '|' found"
build_error '' '"DirEntries": [{"DirName": "x", "Languages": "en fr"}]' \
  "$p/p.json: DirEntries[0].Languages: no language named \"fr\" (the languages: \"en\", \"de\")"
build_error '"Encryption": true,' '' "$p/p.json: Encryption: the file data is encrypted with the package's password"
printf 'x\xe7\n' >"$p/latin1.txt"
project ""
sed -i 's/"LicenseFile": "license.txt"/"LicenseFile": "latin1.txt"/' "$p/p.json"
expect_code 1 "$pack" build "$p/p.json" -o "$work/bad" 2>"$work/err" >/dev/null
expect_grep 'p.json: Header.LicenseFile: neither RTF nor UTF-8 text' "$work/err"

# 5. Help: the overview shows each command's synopsis with its options, and
# each command's help describes every option it takes.
"$pack" --help >"$work/help"
for command in build extract verify inspect script; do
  expect_ok "$pack" "$command" --help >"$work/help-$command"
  synopsis=$(head -n 1 "$work/help-$command")
  expect_grep "^usage: orvo-pack $command " "$work/help-$command"
  grep -qF -- "${synopsis#usage: }" "$work/help" || fail "orvo-pack --help lacks \"${synopsis#usage: }\""
done
expect_grep '^usage: orvo-pack build PROJECT.json \[-o OUTDIR\] \[--seed N\] \[--threads N\] \[--chunk-size MB\]$' "$work/help-build"
for option in '-o, --output OUTDIR' '--seed N' '-h, --help'; do expect_grep "^  $option " "$work/help-build"; done
for command in extract verify; do
  expect_grep "^usage: orvo-pack $command .*\[--password P\]" "$work/help-$command"
  for option in '--password P' '-h, --help'; do expect_grep "^  $option " "$work/help-$command"; done
done
expect_grep '\[--call NAME' "$work/help-script"

# 6. Progress: plain lines off a terminal, a bar on one; the summary at the end.
project ""
expect_ok "$pack" build "$p/p.json" -o "$work/sum" --seed 3 >"$work/out" 2>"$work/err"
expect_grep '^progress: 100% \(42 of 42 bytes\)$' "$work/err"
expect_no_grep '\[#' "$work/err"
size=$(stat -c %s "$work/sum"/* | awk '{ s += $1 } END { print s }')
count=$(ls "$work/sum" | wc -l)
expect_grep "^package size: $size bytes \(([0-9.]+ (KB|MB)|[0-9]+ bytes)\) in $count files; time: [0-9]+\.[0-9]{2} s$" "$work/out"
expect_ok script -qec "\"$pack\" build \"$p/p.json\" -o \"$work/tty\" --seed 3" /dev/null >"$work/tty.out"
expect_grep '\[#{30}\] 100%' "$work/tty.out"
expect_no_grep '^progress: ' "$work/tty.out"
echo ok
