#!/usr/bin/env python3
"""Orvo Setup beside the installers people know: NSIS and MSI.

usage: bench/peers/peers_bench.py [--runs N] [--payloads big,small] [--keep]

Run by hand (not by the test command), as root on a fresh machine or as any
user once nsis, wixl and msitools are installed. In one run and one Wine prefix
it generates the deterministic payloads "big" (about 150 MB, 2,000 files) and
"small" (about 5 MB, 200 files) with payload.py, builds each three ways (an
NSIS installer with solid LZMA and an uninstaller removing every file, an MSI
from wixl, an Orvo Setup package from orvo-pack build), then installs and
uninstalls every package silently, alternating, a warm-up and N timed rounds
(default 5), checking after each install that the tree is complete and after
each uninstall that it and its Uninstall registry key are gone. It prints the
medians (with min and max) of wall time, CPU time and peak memory of the
installer process, the package sizes and build times, and the ratios of the
targets, with the extraction benchmark's ratios. It asserts nothing.

Wall time of an uninstall by NSIS and Orvo Setup runs until the folder is gone:
both uninstallers copy themselves to a temporary file and finish in that second
process, so CPU and memory of those uninstalls are the first process's only.
Wine's msiexec works in the process started and leaves the empty folders.
"""
import argparse
import filecmp
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
BUILD = os.environ.get("ORVO_BUILD", os.path.join(ROOT, "build"))
WIN32 = os.path.join(BUILD, "win32")
PACK = os.path.join(BUILD, "native", "tools", "pack", "orvo-pack")
ENGINE = os.path.join(WIN32, "src", "setup", "orvosetup.exe")
EXTRACT_NATIVE = os.path.join(BUILD, "native", "bench", "extract", "bench_extract")
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
MSI_PRODUCT = "{6F1C5A60-0B7E-4C1D-9E4B-5A0C0D2E7B11}"
MSI_UPGRADE = "{0A6B7C2D-3E4F-4A5B-8C9D-0E1F2A3B4C5D}"


def log(*a):
    print(*a, flush=True)


def ensure_tools():
    need = {"makensis": "nsis", "wixl": "wixl", "wixl-heat": "wixl", "msiinfo": "msitools", "wine": "wine"}
    missing = sorted({pkg for tool, pkg in need.items() if not shutil.which(tool)})
    if missing:
        if os.geteuid() != 0:
            sys.exit("peers: missing Debian packages: " + " ".join(missing) + " (run as root to install them)")
        log("installing", " ".join(missing))
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        subprocess.run(["apt-get", "update"], check=True, env=env, stdout=subprocess.DEVNULL)
        subprocess.run(["apt-get", "install", "-y"] + missing, check=True, env=env, stdout=subprocess.DEVNULL)
    if not all(os.path.exists(p) for p in (PACK, ENGINE)):
        log("building Orvo Setup (scripts/build.sh)")
        if os.geteuid() == 0:
            subprocess.run([os.path.join(ROOT, "scripts", "bootstrap.sh")], check=True)
        subprocess.run([os.path.join(ROOT, "scripts", "build.sh")], check=True)


class Wine:
    """The build tree's Wine prefix, set up as the tests set it up."""

    def __init__(self):
        self.env = dict(os.environ, WINEPREFIX=os.path.join(WIN32, "wineprefix"), WINEARCH="win32",
                        WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=",
                        HOME=os.path.join(WIN32, "winehome"))
        self.env.pop("DISPLAY", None)
        os.makedirs(self.env["HOME"], exist_ok=True)
        # wine-run.sh creates the prefix once and starts the persistent server.
        subprocess.run([os.path.join(ROOT, "scripts", "wine-run.sh"), "cmd.exe", "/c", "exit"], env=self.env,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.drive_c = os.path.join(self.env["WINEPREFIX"], "drive_c")

    def run(self, args, timeout=1800):
        """Runs a Windows program; returns (exit code, wall s, cpu s, peak RSS in MB) of its process."""
        start = time.monotonic()
        p = subprocess.Popen(["wine"] + args, env=self.env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(p.pid, 0)
        wall = time.monotonic() - start
        p.returncode = os.waitstatus_to_exitcode(status)
        return p.returncode, wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0

    def reg_exists(self, key):
        r = subprocess.run(["wine", "reg", "query", key], env=self.env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return r.returncode == 0


def winpath(path):
    return "Z:" + path.replace("/", "\\")


def timed(args, **kw):
    start = time.monotonic()
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, **kw)
    return time.monotonic() - start


def tree(folder):
    out = {}
    for base, _, files in os.walk(folder):
        for f in files:
            full = os.path.join(base, f)
            out[os.path.relpath(full, folder).lower()] = full
    return out


# ---------------------------------------------------------------- packages

def build_nsis(payload, work, name):
    script = os.path.join(work, f"{name}.nsi")
    files, dirs = [], set()
    for base, sub, fs in os.walk(payload):
        rel = os.path.relpath(base, payload)
        if rel != ".":
            dirs.add(rel)
        files += [os.path.join(rel, f) if rel != "." else f for f in fs]
    key = f"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\PeersBench{name}"
    lines = ["Unicode true", "SetCompressor /SOLID lzma", f'Name "Peers Bench {name}"',
             f'OutFile "{work}/nsis-{name}.exe"', f'InstallDir "C:\\PeersNSIS{name}"',
             "RequestExecutionLevel admin", "Section", '  SetOutPath "$INSTDIR"',
             f'  File /r "{payload}/*"', '  WriteUninstaller "$INSTDIR\\uninst.exe"',
             f'  WriteRegStr HKLM "{key}" "DisplayName" "Peers Bench {name}"',
             f'  WriteRegStr HKLM "{key}" "UninstallString" "$INSTDIR\\uninst.exe"', "SectionEnd",
             "Section Uninstall"]
    lines += ['  Delete "$INSTDIR\\' + f.replace("/", "\\") + '"' for f in sorted(files)]
    lines += ['  RMDir "$INSTDIR\\' + d.replace("/", "\\") + '"' for d in sorted(dirs, key=lambda d: -d.count("/"))]
    lines += ['  Delete "$INSTDIR\\uninst.exe"', '  RMDir "$INSTDIR"', f'  DeleteRegKey HKLM "{key}"', "SectionEnd"]
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    seconds = timed(["makensis", "-V1", script])
    exe = f"{work}/nsis-{name}.exe"
    return {"files": [exe], "build": seconds, "setup": exe, "dir": f"PeersNSIS{name}",
            "key": f"{UNINSTALL_KEY}\\PeersBench{name}"}


def build_msi(payload, work, name):
    # wixl takes sources relative to its folder: both tools run in the payload.
    listing = "\n".join(os.path.relpath(os.path.join(b, f), payload) for b, _, fs in os.walk(payload) for f in fs) + "\n"
    main = os.path.join(work, f"{name}.wxs")
    with open(main, "w") as f:
        f.write(f"""<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="{MSI_PRODUCT}" Name="Peers Bench {name}" Language="1033" Version="1.0.0"
           Manufacturer="Orvo Bench" UpgradeCode="{MSI_UPGRADE}">
    <Package InstallerVersion="200" Compressed="yes" InstallScope="perMachine"/>
    <Media Id="1" Cabinet="data.cab" EmbedCab="yes"/>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="ProgramFilesFolder">
        <Directory Id="INSTALLDIR" Name="PeersMSI{name}"/>
      </Directory>
    </Directory>
    <Feature Id="Main" Level="1"><ComponentGroupRef Id="Payload"/></Feature>
  </Product>
</Wix>
""")
    fragment = os.path.join(work, f"{name}-files.wxs")
    msi = f"{work}/msi-{name}.msi"
    start = time.monotonic()
    with open(fragment, "w") as out:
        subprocess.run(["wixl-heat", "-p", "", "--directory-ref", "INSTALLDIR", "--var", "var.Src",
                        "--component-group", "Payload"], input=listing.encode(), stdout=out, check=True, cwd=payload)
    subprocess.run(["wixl", "-D", "Src=.", "-o", msi, main, fragment], check=True, stdout=subprocess.DEVNULL,
                   cwd=payload)
    return {"files": [msi], "build": time.monotonic() - start, "setup": msi, "dir": f"PeersMSI{name}",
            "key": f"{UNINSTALL_KEY}\\{MSI_PRODUCT}"}


def build_orvo(payload, work, name):
    project = os.path.join(work, f"{name}.json")
    with open(project, "w") as f:
        f.write("""{
  "Header": {"AppName": "Peers Bench %(n)s", "AppVerName": "Peers Bench %(n)s 1.0", "AppId": "PeersOrvo%(n)s",
             "AppVersion": "1.0", "DefaultDirName": "C:\\\\PeersOrvo%(n)s", "DefaultGroupName": "Peers Bench",
             "Options": ["Uninstallable", "CreateAppDir", "CreateUninstallRegKey", "DisableDirPage",
                         "DisableProgramGroupPage", "DisableReadyPage"],
             "PrivilegesRequired": 0},
  "Compression": {"Method": "lzma", "Level": 7, "SolidCompression": true},
  "Output": {"Layout": "slices", "BaseFilename": "setup"},
  "LanguageEntries": [{"Name": "en", "MessagesFile": "compiler:English.txt"}],
  "FileEntries": [{"Source": "%(p)s/*", "DestDir": "{app}", "Recurse": true}]
}
""" % {"n": name, "p": payload})
    out = os.path.join(work, f"orvo-{name}")
    shutil.rmtree(out, ignore_errors=True)
    seconds = timed([PACK, "build", project, "-o", out, "--seed", "1"], stderr=subprocess.DEVNULL)
    files = [os.path.join(out, f) for f in sorted(os.listdir(out))]
    return {"files": files, "build": seconds, "setup": os.path.join(out, "setup.exe"), "dir": f"PeersOrvo{name}",
            "key": f"{UNINSTALL_KEY}\\PeersOrvo{name}_ov1", "uninstaller": ["unins000.exe", "unins000.dat"]}


# ---------------------------------------------------------------- runs

class Runner:
    def __init__(self, wine, work):
        self.wine, self.work = wine, work

    def install(self, tool, pkg):
        if tool == "nsis":
            return self.wine.run([pkg["setup"], "/S", "/D=C:\\" + pkg["dir"]])
        if tool == "msi":
            return self.wine.run(["msiexec", "/i", winpath(pkg["setup"]), "/qn", "INSTALLDIR=C:\\" + pkg["dir"] + "\\"])
        # The product as users run it: the package's setup.exe, which writes unins000.exe.
        return self.wine.run([pkg["setup"], "/VERYSILENT", "/SUPPRESSMSGBOXES", "/DIR=C:\\" + pkg["dir"]])

    def uninstall(self, tool, pkg):
        target = os.path.join(self.wine.drive_c, pkg["dir"])
        start = time.monotonic()
        if tool == "nsis":
            r = self.wine.run([os.path.join(target, "uninst.exe"), "/S"])
        elif tool == "msi":
            # Wine's msiexec does not keep the folder chosen at install time: name it again.
            r = self.wine.run(["msiexec", "/x", winpath(pkg["setup"]), "/qn", "INSTALLDIR=C:\\" + pkg["dir"] + "\\"])
            return r
        else:
            r = self.wine.run([os.path.join(target, "unins000.exe"), "/VERYSILENT", "/SUPPRESSMSGBOXES"])
        # Both uninstallers finish in a copy of themselves: wait for the folder to go.
        deadline = time.monotonic() + 600
        while os.path.exists(target) and time.monotonic() < deadline:
            time.sleep(0.005)
        return r[0], time.monotonic() - start, r[2], r[3]

    def check_installed(self, payload, pkg, full):
        target = os.path.join(self.wine.drive_c, pkg["dir"])
        want, have = tree(payload), tree(target)
        missing = [f for f in want if f not in have]
        if missing:
            raise SystemExit(f"peers: {pkg['dir']}: {len(missing)} files missing after the install, e.g. {missing[0]}")
        for rel, src in want.items():
            if os.path.getsize(src) != os.path.getsize(have[rel]) or (full and not filecmp.cmp(src, have[rel], False)):
                raise SystemExit(f"peers: {pkg['dir']}: {rel} differs after the install")
        if not self.wine.reg_exists(pkg["key"]):
            raise SystemExit(f"peers: {pkg['dir']}: no Uninstall key {pkg['key']} after the install")
        for own in pkg.get("uninstaller", []):
            if own not in have:
                raise SystemExit(f"peers: {pkg['dir']}: the install wrote no {own}")

    def check_removed(self, pkg, tool):
        target = os.path.join(self.wine.drive_c, pkg["dir"])
        if tool == "msi" and os.path.isdir(target) and not tree(target):
            shutil.rmtree(target)  # Wine's msiexec removes the files and leaves the empty folders
        if os.path.exists(target):
            raise SystemExit(f"peers: {pkg['dir']} is still there after the uninstall: {sorted(tree(target))[:3]}")
        if self.wine.reg_exists(pkg["key"]):
            raise SystemExit(f"peers: the Uninstall key {pkg['key']} is still there after the uninstall")


def stats(values):
    return statistics.median(values), min(values), max(values)


def fmt(values, unit, digits=2):
    m, lo, hi = stats(values)
    return f"{m:.{digits}f} {unit} ({lo:.{digits}f}..{hi:.{digits}f})"


def extraction_ratios(work):
    """The existing extraction benchmark: one solid LZMA chunk beside xz -dc."""
    if not os.path.exists(EXTRACT_NATIVE):
        return ["extraction bench: not built (" + EXTRACT_NATIVE + ")"]
    r = subprocess.run([EXTRACT_NATIVE, "64", os.path.join(work, "extract")], capture_output=True, text=True)
    return [l for l in r.stdout.splitlines() if l.strip()]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--payloads", default="big,small")
    ap.add_argument("--keep", action="store_true", help="keep the work folder")
    args = ap.parse_args()
    ensure_tools()
    work = tempfile.mkdtemp(prefix="peers.", dir=BUILD)
    try:
        run(args, work)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
        else:
            log("work folder:", work)


def run(args, work):
    wine = Wine()
    runner = Runner(wine, work)
    payloads = args.payloads.split(",")
    tools = ["nsis", "msi", "orvo"]
    builders = {"nsis": build_nsis, "msi": build_msi, "orvo": build_orvo}
    pkgs, sources = {}, {}
    for name in payloads:
        src = os.path.join(work, "payload", name)
        subprocess.run([sys.executable, os.path.join(HERE, "payload.py"), name, src], check=True)
        sources[name] = src
        for tool in tools:
            log(f"building {name} with {tool}")
            pkgs[name, tool] = builders[tool](src, work, name)
    for (name, tool), pkg in pkgs.items():  # leftovers of an earlier, interrupted run
        shutil.rmtree(os.path.join(wine.drive_c, pkg["dir"]), ignore_errors=True)
    results = {}
    for rnd in range(args.runs + 1):
        log(f"round {rnd}{' (warm-up)' if rnd == 0 else ''}")
        for name in payloads:
            order = tools[rnd % 3:] + tools[:rnd % 3]  # each tool goes first in turn
            for tool in order:
                pkg = pkgs[name, tool]
                code, wall, cpu, mem = runner.install(tool, pkg)
                if code != 0:
                    raise SystemExit(f"peers: {tool} install of {name} ended with {code}")
                runner.check_installed(sources[name], pkg, full=rnd <= 1)
                ucode, uwall, ucpu, umem = runner.uninstall(tool, pkg)
                if ucode != 0:
                    raise SystemExit(f"peers: {tool} uninstall of {name} ended with {ucode}")
                runner.check_removed(pkg, tool)
                log(f"  {name:5} {tool:4} install {wall:6.2f} s  uninstall {uwall:6.2f} s")
                if rnd > 0:
                    r = results.setdefault((name, tool), {k: [] for k in ("wall", "cpu", "mem", "uwall", "ucpu", "umem")})
                    for k, v in zip(("wall", "cpu", "mem", "uwall", "ucpu", "umem"), (wall, cpu, mem, uwall, ucpu, umem)):
                        r[k].append(v)
    report(args, pkgs, results, payloads, tools, work)


def report(args, pkgs, results, payloads, tools, work):
    log("")
    log(f"Orvo Setup beside NSIS and MSI under Wine: medians of {args.runs} timed runs (min..max), after a warm-up")
    log("Orvo Setup runs as shipped: setup.exe /VERYSILENT /SUPPRESSMSGBOXES /DIR=..., removed by its unins000.exe")
    for name in payloads:
        log(f"\n{name}:")
        log(f"  {'':5} {'package':>12} {'build':>8}   {'install wall':28} {'install CPU':28} {'install peak RSS':30}"
            f" {'uninstall wall':28}")
        for tool in tools:
            pkg, r = pkgs[name, tool], results[name, tool]
            size = sum(os.path.getsize(f) for f in pkg["files"])
            log(f"  {tool:5} {size / 1e6:9.2f} MB {pkg['build']:7.2f} s   {fmt(r['wall'], 's'):28} {fmt(r['cpu'], 's'):28}"
                f" {fmt(r['mem'], 'MB', 1):30} {fmt(r['uwall'], 's'):28}")
    med = lambda n, t, k: statistics.median(results[n, t][k])
    size = lambda n, t: sum(os.path.getsize(f) for f in pkgs[n, t]["files"])
    log("\nratios (Orvo Setup / peer; target in brackets):")
    rows = []
    if "big" in payloads:
        rows += [("silent install of big / NSIS", med("big", "orvo", "wall") / med("big", "nsis", "wall"), 0.4),
                 ("silent install of big / MSI", med("big", "orvo", "wall") / med("big", "msi", "wall"), 0.6),
                 ("silent uninstall of big / NSIS", med("big", "orvo", "uwall") / med("big", "nsis", "uwall"), 0.7),
                 ("orvo-pack build of big / makensis", pkgs["big", "orvo"]["build"] / pkgs["big", "nsis"]["build"], 0.33),
                 ("package size of big / NSIS", size("big", "orvo") / size("big", "nsis"), 1.02)]
    if "small" in payloads:
        rows += [("silent install of small / NSIS", med("small", "orvo", "wall") / med("small", "nsis", "wall"), 0.8)]
    for text, value, target in rows:
        log(f"  {text:36} {value:6.3f}  [<= {target}]  {'met' if value <= target else 'NOT met'}")
    if "big" in payloads:
        log(f"  engine peak RSS, big install: {med('big', 'orvo', 'mem'):.1f} MB"
            f" (Wine's own start-up included; see the dictionary in 'orvo-pack inspect')")
    log("\nextraction through the format library (bench_extract, natively and under Wine):")
    for line in extraction_ratios(work):
        log("  " + line)


if __name__ == "__main__":
    main()
