#!/usr/bin/env bash
# Builds the packages the wizard tests and pictures walk, from the demo
# project: demo (language dialog, license), components (types, components,
# exclusive tasks), password, userinfo, script (events that change the walk),
# pages (one script page of each class, the vendor functions appended; its
# script is in the ANSI code page, as a package's script text is).
#   usage: scripts/wizard-packages.sh OUTDIR
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVO_BUILD:-$here/build}
out=${1:?usage: wizard-packages.sh OUTDIR}
pack=$build/native/tools/pack/orvo-pack
mkdir -p "$out"
rm -rf "$out/files"; cp -r "$here/examples/demo/files" "$out/files"
cp "$here/tests/wizard/walk/packages/walk.pas" "$out/walk.pas"
cat "$here/tests/wizard/walk/packages/pages.pas" "$here/tests/scripts/lib/vendor-functions.pas" |
  iconv -f UTF-8 -t WINDOWS-1252 >"$out/pages.pas"
python3 - "$here/examples/demo/demo.json" "$out" <<'PY'
import copy, json, sys
base = json.load(open(sys.argv[1]))
# Only the variants that say so have a license page.
base["Header"].pop("LicenseFile", None)
out = sys.argv[2]
def variant(name, change):
    p = copy.deepcopy(base)
    # Only the demo and the picture packages show a license page, with a text of their own.
    p["Header"].pop("LicenseFile", None)
    change(p)
    json.dump(p, open(f"{out}/{name}.json", "w"), indent=1)
def demo(p):
    p["Header"]["ShowLanguageDialog"] = 0
    p["Header"]["LicenseText"] = "Demo license agreement.\r\n\r\nUse it well."
variant("demo", demo)
def components(p):
    p["ComponentEntries"].append({"Name": "extras", "Description": "Extras", "Types": "", "ExtraDiskSpaceRequired": 52428800})
    p["TaskEntries"] = [
        {"Name": "simple", "Description": "Simple mode", "GroupDescription": "Mode:", "Options": ["Exclusive"]},
        {"Name": "expert", "Description": "Expert mode", "GroupDescription": "Mode:", "Options": ["Exclusive", "Unchecked"]},
        {"Name": "desktopicon", "Description": "Create a desktop icon", "Options": ["Unchecked"]}]
variant("components", components)
variant("password", lambda p: p.update({"Password": "secret"}))
def userinfo(p):
    p["Header"]["Options"] += ["UserInfoPage"]
    p["Header"]["DefaultUserInfoName"] = "Default User"
    p["Header"]["DefaultUserInfoOrg"] = "Orvo Org"
variant("userinfo", userinfo)
variant("script", lambda p: p.update({"Script": "walk.pas"}))
variant("pages", lambda p: p.update({"Script": "pages.pas"}))
# For the pictures: every page of the components package with a large dialog
# font (and a license in rich text), and with a Japanese one.
rich_license = (r"{\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Tahoma;}}{\colortbl;\red192\green0\blue0;}\f0\fs16"
                r"{\b\fs20 Demo license agreement}\par\par Rich text: {\b bold}, {\i italic}, {\cf1 red}.\par}")
def font(name, size, license="Demo license agreement."):
    def change(p):
        components(p)
        p["Header"]["LicenseText"] = license
        p["Header"]["Options"] += ["UserInfoPage"]
        for lang in p["LanguageEntries"]:
            lang["DialogFontName"] = name
            lang["DialogFontSize"] = size
    return change
variant("largefont", font("DejaVu Sans", 11, rich_license))
variant("jafont", font("VL Gothic", 9))
PY
for name in demo components password userinfo script pages largefont jafont; do
  "$pack" build "$out/$name.json" -o "$out/$name" >"$out/$name.pack.log" 2>&1 ||
    { cat "$out/$name.pack.log" >&2; exit 1; }
done
