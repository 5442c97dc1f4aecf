#!/usr/bin/env bash
# A package of 2,000 files in nested folders installs very silently with the
# real engine, every file arriving byte for byte, and its unins000.exe removes
# all of it again: no file, folder or Uninstall key is left.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/scripts/lib/checks.sh"
win32=$ORVO_BUILD/win32
pack=$ORVO_BUILD/native/tools/pack/orvo-pack
engine=$win32/src/setup/orvosetup.exe
require_file "$pack" "$engine"
. "$here/scripts/wine-env.sh" "$win32"
orvo_wine_prefix
export ORVO_BUILD_DIR=$win32
work=$(work_dir many_files)
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
app=$WINEPREFIX/drive_c/OrvoManyFiles
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\OrvoManyFiles_ov1'
rm -rf "$app"

# 20 folders of 10 subfolders of 10 files, each file's text its own path.
python3 - "$work/files" <<'PY'
import os, sys
root = sys.argv[1]
for a in range(20):
    for b in range(10):
        d = os.path.join(root, "dir%02d" % a, "sub%d" % b)
        os.makedirs(d, exist_ok=True)
        for c in range(10):
            name = os.path.join(d, "file%d.txt" % c)
            with open(name, "w") as f:
                f.write(("%s\n" % name[len(root):]) * (1 + (a * 100 + b * 10 + c) % 7))
PY
cat >"$work/many.json" <<'JSON'
{
  "Header": {"AppName": "Orvo Many Files", "AppVerName": "Orvo Many Files 1.0", "AppId": "OrvoManyFiles",
             "DefaultDirName": "C:\\OrvoManyFiles",
             "Options": ["Uninstallable", "CreateAppDir", "CreateUninstallRegKey"]},
  "Compression": {"Method": "lzma", "Level": 5, "SolidCompression": true},
  "Output": {"Layout": "slices", "BaseFilename": "setup"},
  "LanguageEntries": [{"Name": "en", "MessagesFile": "compiler:English.txt"}],
  "FileEntries": [{"Source": "files/*", "DestDir": "{app}", "Recurse": true}]
}
JSON
expect_ok "$pack" build "$work/many.json" -o "$work/pkg" >"$work/pack.log" 2>&1
expect_code 0 "$here/scripts/wine-run.sh" "$work/pkg/setup.exe" /VERYSILENT /SUPPRESSMSGBOXES \
  "/LOG=$(winpath "$work/setup.log")" >"$work/setup.out" 2>&1
expect_grep 'Installation process succeeded\.' "$work/setup.log"
got=$(cd "$app" && find . -name 'file*.txt' -type f | wc -l)
expect_eq "$got" 2000 "installed files"
expect_ok diff -r "$work/files" "$app" -x 'unins000.*' -q
expect_ok wine reg query "$key" >/dev/null 2>&1

expect_code 0 "$here/scripts/wine-run.sh" "$app/unins000.exe" /VERYSILENT /SUPPRESSMSGBOXES \
  "/LOG=$(winpath "$work/uninstall.log")" >"$work/uninstall.out" 2>&1
for _ in $(seq 1 300); do grep -q 'Log closed\.' "$work/uninstall.log" 2>/dev/null && break; sleep 0.1; done
expect_grep 'Removed all\? Yes' "$work/uninstall.log"
[ ! -e "$app" ] || fail "the application folder is still there: $(find "$app" | head -5)"
expect_fail wine reg query "$key" >/dev/null 2>&1
echo "many_files: passed"
