# Builds the run sequence test's project files from the demo project: see
# tests/scripts/run_sequence.sh. usage: packages.py DEMO.json SCRIPT.pas OUTDIR
import copy, json, sys

base = json.load(open(sys.argv[1]))
script = open(sys.argv[2]).read()
out = sys.argv[3]


def variant(name, change, mode=None):
    p = copy.deepcopy(base)
    p["Header"]["ShowLanguageDialog"] = 0
    change(p)
    if mode is not None:
        text = script.replace("Result := 'plain';", "Result := '%s';" % mode)
        if mode == "nokill":
            text = text.replace("procedure KillVexil;\nbegin\nend;\n", "")
        open(f"{out}/{name}.pas", "w").write(text)
        p["Script"] = f"{name}.pas"
    json.dump(p, open(f"{out}/{name}.json", "w"), indent=1)


variant("demo", lambda p: None)
for mode in ("plain", "step1", "step3", "custom", "nokill"):
    variant("script-" + mode, lambda p: None, mode)
variant("restart", lambda p: p["Header"]["Options"].append("AlwaysRestart"))
variant("missing", lambda p: p["FileEntries"].append(
    {"External": True, "SourceFilename": "{src}\\missing-source.txt", "DestName": "{app}\\missing.txt"}))


def runs(p):
    cmd = "{cmd}"
    p["RunEntries"] = [
        # waits until the program ends: its exit code is logged
        {"Filename": cmd, "Parameters": "/C echo waited>\"{app}\\waited.txt\" & exit 3", "Wait": 0,
         "StatusMsg": "Running the first program...", "Options": []},
        # does not wait: started, no exit code
        {"Filename": cmd, "Parameters": "/C echo nowait>\"{app}\\nowait.txt\"", "Wait": 1, "Options": []},
        # waits until idle
        {"Filename": cmd, "Parameters": "/C echo idle>\"{app}\\idle.txt\"", "Wait": 2, "Options": ["HideWizard"]},
        # a missing program that may be missing, and one that may not
        {"Filename": "{app}\\no-such-program.exe", "Options": ["SkipIfDoesntExist"]},
        {"Filename": "{app}\\no-such-document.txt", "Options": ["ShellExec", "SkipIfDoesntExist"]},
        {"Filename": "{app}\\absent.exe", "Options": []},
        # after installing: checked runs at the finish step, unchecked does not
        {"Filename": cmd, "Parameters": "/C echo post>\"{app}\\post.txt\"", "Options": ["PostInstall"]},
        {"Filename": cmd, "Parameters": "/C echo unchecked>\"{app}\\unchecked.txt\"",
         "Options": ["PostInstall", "Unchecked"]},
        # only in normal runs
        {"Filename": cmd, "Parameters": "/C echo notsilent>\"{app}\\notsilent.txt\"", "Options": ["SkipIfSilent"]},
    ]
    p["UninstallDeleteEntries"].append({"Name": "{app}\\*.txt", "DeleteType": 0})


variant("runs", runs)


def delete_after(p):
    # A folder and a file the installation needs only while it runs.
    p["DirEntries"].append({"DirName": "{app}\\scratch", "Options": ["DeleteAfterInstall"]})
    p["FileEntries"].append({"Source": "files/readme.txt", "DestName": "{app}\\scratch\\during.txt",
                             "Options": ["DeleteAfterInstall"]})


variant("deleteafter", delete_after)
