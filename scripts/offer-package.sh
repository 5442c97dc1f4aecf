#!/usr/bin/env bash
# Builds the package the toolbar offer's walk and pictures use, from the demo
# project: a license page, the offer enabled with the test's stand-in
# "gtapi.dll" (its answer comes from ORVO_GTAPI_ANSWER at run time), a JPEG
# banner per language, the stand-in toolbar installer for English, and the offer's texts in German (long, so the fonts
# shrink) and Japanese (an East Asian note) besides the English defaults.
#   usage: scripts/offer-package.sh OUTDIR      (the package: OUTDIR/offer/setup.exe)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVO_BUILD:-$here/build}
out=${1:?usage: offer-package.sh OUTDIR}
pack=$build/native/tools/pack/orvo-pack
gtapi=$build/win32/tests/vendor/gtapi/answers/gtapi.dll
toolbar=$build/win32/tests/vendor/toolbar/orvo-fake-toolbar.exe
for f in "$pack" "$gtapi" "$toolbar"; do [ -e "$f" ] || { echo "offer-package.sh: missing $f" >&2; exit 1; }; done
mkdir -p "$out"
rm -rf "$out/files"; cp -r "$here/examples/demo/files" "$out/files"
cp "$gtapi" "$out/gtapi.dll"
cp "$toolbar" "$out/GoogleToolbarInstaller_en.exe"
for lang in en:'#1a56c4' de:'#c41a1a' ja:'#1a8a3a'; do
  convert -size 401x65 "gradient:${lang#*:}-#ffffff" -fill white -pointsize 22 -gravity west \
    -annotate +12+0 "Google Toolbar (${lang%%:*})" "$out/banner-${lang%%:*}.jpg" 2>/dev/null ||
    convert -size 401x65 "gradient:${lang#*:}-#ffffff" "$out/banner-${lang%%:*}.jpg"
done
python3 - "$here/examples/demo/demo.json" "$out/offer.json" <<'PY'
import json, sys
p = json.load(open(sys.argv[1]))
h = p["Header"]
h.pop("LicenseFile", None)
h["AppId"] = "OrvoToolbarOffer"
h["DefaultDirName"] = "{pf}\\Orvo Toolbar Offer"
h["DefaultGroupName"] = "Orvo Toolbar Offer"
# English takes the installer from the package (it records how it was
# started: ORVO_TOOLBAR_RECORD); the server is never asked.
h["ToolbarPackagedLanguages"] = "en"
h["ToolbarInstallerURLNT"] = "http://127.0.0.1:9/GoogleToolbarInstaller_<lang_name>.exe"
h["LicenseText"] = "Demo license agreement."
h["ShowLanguageDialog"] = 0
h["ToolbarOfferEnabled"] = True
h["ToolbarDownloadLanguages"] = "en;de;ja"
h["ToolbarOfferImage"] = "banner-<lang_name>.jpg"
h["ToolbarTermsURL"] = "http://127.0.0.1:9/<lang_name>/terms.html"
h["ToolbarPrivacyURL"] = "http://127.0.0.1:9/<lang_name>/privacy.html"
p["Output"]["BaseFilename"] = "setup"
p["LanguageEntries"].append({"Name": "ja", "MessagesFile": "compiler:English.txt"})
p["FileEntries"].append({"Source": "gtapi.dll", "DestName": "{tmp}\\gtapi.dll", "Options": ["DontCopy"]})
p["FileEntries"].append({"Source": "GoogleToolbarInstaller_en.exe", "DestName": "{tmp}\\GoogleToolbarInstaller_en.exe",
                         "Options": ["DontCopy"]})
for lang in ("en", "de", "ja"):
    p["FileEntries"].append({"Source": f"banner-{lang}.jpg", "DestName": f"{{tmp}}\\banner-{lang}.jpg",
                             "Options": ["DontCopy"]})
texts = {
  "de": {
    "GT_PageCaption": "Kostenlos! Google Toolbar f\u00fcr den Internet Explorer!",
    "SI_Next": "Weiter >",
    "GT_Features": "Die Google Toolbar macht das Surfen im Internet wesentlich bequemer und angenehmer f\u00fcr Sie:",
    "GT_Feature1": "Durchsuchen Sie das gesamte Web von jeder beliebigen Website aus mit der Google-Suche, ohne zuerst die Google-Startseite aufrufen zu m\u00fcssen",
    "GT_Feature2": "Blockieren Sie l\u00e4stige Pop-up-Werbefenster automatisch, bevor sie \u00fcberhaupt auf Ihrem Bildschirm erscheinen k\u00f6nnen",
    "GT_Feature3": "F\u00fcllen Sie Webformulare mit einem einzigen Klick automatisch mit Ihren gespeicherten Angaben aus",
    "GT_Install": "Die kostenlose Google Toolbar installieren",
    "GT_InstallDescr": "Sie k\u00f6nnen die Google Toolbar jederzeit ganz einfach \u00fcber die Systemsteuerung wieder vollst\u00e4ndig entfernen",
    "GT_LicenseFr": "Durch die Installation der Google Toolbar erkl\u00e4ren Sie sich mit den %s und der %s der Google Toolbar einverstanden.",
    "GT_TermsLink": "Nutzungsbedingungen",
    "GT_PrivacyLink": "Datenschutzbestimmungen",
  },
  "ja": {
    "GT_PageCaption": "\u7121\u6599\uff01Internet Explorer \u7528 Google \u30c4\u30fc\u30eb\u30d0\u30fc",
    "SI_Next": "\u6b21\u3078 >",
    "GT_Features": "Google \u30c4\u30fc\u30eb\u30d0\u30fc\u3067\u30a6\u30a7\u30d6\u95b2\u89a7\u304c\u3082\u3063\u3068\u4fbf\u5229\u306b:",
    "GT_Feature1": "\u3069\u306e\u30b5\u30a4\u30c8\u304b\u3089\u3067\u3082 Google \u3067\u30a6\u30a7\u30d6\u691c\u7d22",
    "GT_Feature2": "\u3046\u3063\u3068\u3046\u3057\u3044\u30dd\u30c3\u30d7\u30a2\u30c3\u30d7\u5e83\u544a\u3092\u30d6\u30ed\u30c3\u30af",
    "GT_Feature3": "\u30ef\u30f3\u30af\u30ea\u30c3\u30af\u3067\u30d5\u30a9\u30fc\u30e0\u306b\u81ea\u52d5\u5165\u529b",
    "GT_Install": "\u7121\u6599\u306e Google \u30c4\u30fc\u30eb\u30d0\u30fc\u3092\u30a4\u30f3\u30b9\u30c8\u30fc\u30eb\u3059\u308b",
    "GT_InstallDescr": "\u3044\u3064\u3067\u3082\u7c21\u5358\u306b\u524a\u9664\u3067\u304d\u307e\u3059",
    "GT_LicenseFr": "Google \u30c4\u30fc\u30eb\u30d0\u30fc\u3092\u30a4\u30f3\u30b9\u30c8\u30fc\u30eb\u3059\u308b\u3068\u3001\u6b21\u306e\u5185\u5bb9\u306b\u540c\u610f\u3057\u305f\u3053\u3068\u306b\u306a\u308a\u307e\u3059:",
    "GT_TermsLink": "\u5229\u7528\u898f\u7d04",
    "GT_PrivacyLink": "\u30d7\u30e9\u30a4\u30d0\u30b7\u30fc \u30dd\u30ea\u30b7\u30fc",
    "ReadmeDesc": "Show the readme file",
  },
}
for lang, t in texts.items():
    for k, v in t.items():
        p["CustomMessageEntries"].append({"Name": k, "Value": v, "Language": lang})
json.dump(p, open(sys.argv[2], "w"), indent=1, ensure_ascii=False)
PY
"$pack" build "$out/offer.json" -o "$out/offer" >"$out/offer.pack.log" 2>&1 ||
  { cat "$out/offer.pack.log" >&2; exit 1; }
