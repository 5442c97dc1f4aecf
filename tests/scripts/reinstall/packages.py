# Builds the project files of the reinstall, shared-file and in-use tests (see
# tests/scripts/reinstall.sh, shared_files.sh and uninstall_in_use.sh).
# usage: packages.py DEMO.json VENDOR-FUNCTIONS.pas OUTDIR
import copy, json, sys

base = json.load(open(sys.argv[1]))
vendor = open(sys.argv[2]).read()
out = sys.argv[3]


def write(name, project, script=None):
    if script is not None:
        open(f"{out}/{name}.pas", "w").write(script + vendor)
        project["Script"] = f"{name}.pas"
    json.dump(project, open(f"{out}/{name}.json", "w"), indent=1)


# ---- the demo, version 1, then version 2 over it
v1 = copy.deepcopy(base)
v1["Header"]["ShowLanguageDialog"] = 0
# The same clean-up program in both versions: the uninstaller runs it once.
v1["UninstallRunEntries"] = [{"Filename": "{cmd}", "Parameters": "/C echo cleaned>>C:\\reinst-cleanup.txt",
                              "RunOnceId": "cleanup", "Wait": 0}]
write("v1", v1, """
procedure RegisterPreviousData(PreviousDataKey: Integer);
begin
  SetPreviousData(PreviousDataKey, 'Colour', 'blue');
end;
""")
v2 = copy.deepcopy(v1)
v2["Header"]["AppVersion"] = "2.0"
v2["Header"]["AppVerName"] = "Orvo Demo 2.0"
# A file only the second version has, and a value only it writes.
v2["FileEntries"].append({"Source": "files/changes.txt", "DestDir": "{app}", "Components": "main"})
v2["RegistryEntries"].append({"RootKey": "0x80000001", "Subkey": "Software\\Orvo Demo", "ValueName": "Version",
                              "ValueData": "2.0", "Typ": 1})
write("v2", v2, """
procedure CurStepChanged(CurStep: Integer);
begin
  if CurStep = 1 then
    Log('Previous choices: dir=' + WizardDirValue + ' group=' + WizardGroupValue +
        ' components=' + WizardSelectedComponents(False) + ' tasks=' + WizardSelectedTasks(False) +
        ' colour=' + GetPreviousData('Colour', 'none'));
end;
""")


# ---- small packages of their own
def small(app_id, files, dirs=()):
    return {
        "Header": {
            "AppName": app_id, "AppVerName": app_id + " 1.0", "AppId": app_id, "AppVersion": "1.0",
            "DefaultDirName": "{pf}\\" + app_id, "DefaultGroupName": app_id,
            "Options": ["Uninstallable", "CreateAppDir", "CreateUninstallRegKey"],
            "MinVersion": {"WinVersion": "4.0", "NTVersion": "4.0"},
            "PrivilegesRequired": 0, "ShowLanguageDialog": 0,
        },
        "Compression": {"Method": "lzma", "Level": 7, "SolidCompression": True},
        "Output": {"Layout": "slices", "BaseFilename": "setup"},
        "LanguageEntries": [{"Name": "en", "MessagesFile": "compiler:English.txt"},
                            {"Name": "de", "MessagesFile": "compiler:German.txt"}],
        "DirEntries": list(dirs),
        "FileEntries": files,
    }


# Two applications sharing two files in a folder of their own.
shared_dir = "{cf}\\Orvo Shared"
for app in ("A", "B"):
    write("shared" + app, small("OrvoShared" + app, [
        {"Source": "files/readme.txt", "DestDir": "{app}"},
        {"Source": "files/shared1.txt", "DestDir": shared_dir, "Options": ["SharedFile"]},
        {"Source": "files/shared2.txt", "DestDir": shared_dir, "Options": ["SharedFile"]},
    ], [{"DirName": shared_dir, "Options": ["UninsAlwaysUninstall"]}]))

# A file that may be in use when the application is removed.
write("inuse", small("OrvoInUse", [
    {"Source": "files/readme.txt", "DestDir": "{app}"},
    {"Source": "files/changes.txt", "DestName": "{app}\\data.bin", "Options": ["UninsRestartDelete"]},
]))

# A type library that replaces one in use: it is put in place and registered
# only after the restart.
write("regtlb", small("OrvoRegTlb", [
    {"Source": "files/readme.txt", "DestDir": "{app}"},
    {"Source": "files/lib.tlb", "DestDir": "{app}", "Options": ["RestartReplace", "RegisterTypeLib"]},
]))
