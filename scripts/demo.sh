#!/usr/bin/env bash
# The main job on a fresh machine: install what is needed, build, then under
# Wine install the demo package very silently with the engine, show what was
# installed (files, the Uninstall key's values, the end of the log), remove it
# very silently with the unins000.exe it wrote and show that nothing is left.
# Fails when a step fails.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVO_BUILD:-$here/build}

# What the demo package installs (examples/demo/demo.json) and how its runs end.
expected_install_exit=0
expected_uninstall_exit=0
app_dir='C:\Program Files\Orvo Demo'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\OrvoDemo_ov1'
app_key='HKCU\Software\Orvo Demo'
expected_files='LICENSE.txt demo.ini docs/guide.txt readme.txt unins000.dat unins000.exe'
group_shortcut='Orvo Demo/Orvo Demo readme.lnk'

fail() { echo "demo: FAILED: $*" >&2; exit 1; }
step() { echo; echo "== $*"; }
"$here/scripts/bootstrap.sh" "$build" || fail "installing the dependencies"
"$here/scripts/build.sh" || fail "building"
. "$here/scripts/wine-env.sh" "$build/win32"
orvo_wine_prefix || fail "creating the Wine prefix"

# A fresh copy of the test prefix, so "nothing is left" is measured against
# a machine that never saw the application.
demo=$build/demo
if [ -d "$demo/wineprefix" ]; then WINEPREFIX=$demo/wineprefix wineserver -k 2>/dev/null || true; fi
rm -rf "$demo"; mkdir -p "$demo"
cp -a "$build/win32/wineprefix" "$demo/wineprefix" || fail "copying the Wine prefix"
. "$here/scripts/wine-env.sh" "$demo"
export ORVO_BUILD_DIR=$demo
trap 'wineserver -k 2>/dev/null || true' EXIT
drive_c=$WINEPREFIX/drive_c
unix_app=$drive_c/Program\ Files/Orvo\ Demo
# The common Start Menu: the engine runs as an administrator under Wine.
start_menu=$drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs
run() { "$here/scripts/wine-run.sh" "$@"; }
log_ends_closed() { [ "$(tr -d '\r' <"$1" | tail -n 1 | cut -c23-)" = "Log closed." ]; }

step "building the demo package"
"$build/native/tools/pack/orvo-pack" build "$here/examples/demo/demo.json" -o "$demo/package" \
  || fail "building the example package"

step "installing: setup.exe /VERYSILENT /SUPPRESSMSGBOXES /LOG=..."
rc=0
run "$demo/package/setup.exe" /VERYSILENT /SUPPRESSMSGBOXES "/LOG=Z:$demo/setup.log" || rc=$?
echo "setup.exe ended with exit code $rc"
[ -f "$demo/setup.log" ] || fail "setup.exe wrote no log ($demo/setup.log)"
# A run that ended as planned closes its log; a crash leaves it open.
log_ends_closed "$demo/setup.log" || fail "the setup log does not end with \"Log closed.\": the engine stopped early"
grep -q "Installation process succeeded\." "$demo/setup.log" || fail "the setup log has no \"Installation process succeeded.\""
[ "$rc" = "$expected_install_exit" ] || fail "setup.exe: exit code $rc, expected $expected_install_exit"

step "installed files in $app_dir"
[ -d "$unix_app" ] || fail "no folder $app_dir"
got_files=$(cd "$unix_app" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
(cd "$unix_app" && find . -type f -printf '%10s  %P\n' | LC_ALL=C sort -k2)
[ "$got_files" = "$expected_files" ] || fail "installed files: got '$got_files', expected '$expected_files'"
[ -f "$start_menu/$group_shortcut" ] || fail "no shortcut $group_shortcut in the Start Menu"
echo "shortcut: Start Menu\\Programs\\${group_shortcut//\//\\}"
grep -q "InstalledBy=Orvo Setup" "$unix_app/demo.ini" || fail "demo.ini has no InstalledBy entry"

step "the Uninstall key $uninstall_key"
wine reg query "$uninstall_key" >"$demo/uninstall-key.txt" 2>&1 || fail "no Uninstall key: $(cat "$demo/uninstall-key.txt")"
tr -d '\r' <"$demo/uninstall-key.txt" | sed '/^$/d'
grep -q "UninstallString.*unins000.exe" "$demo/uninstall-key.txt" || fail "the Uninstall key has no UninstallString"
wine reg query "$app_key" >/dev/null 2>&1 || fail "no key $app_key"

step "the last lines of the setup log"
tr -d '\r' <"$demo/setup.log" | tail -n 12

step "uninstalling: unins000.exe /VERYSILENT /SUPPRESSMSGBOXES /LOG=..."
rc=0
run "$unix_app/unins000.exe" /VERYSILENT /SUPPRESSMSGBOXES "/LOG=Z:$demo/uninstall.log" || rc=$?
echo "unins000.exe ended with exit code $rc"
# The first phase ends once the second has deleted the data files; the second
# goes on removing the program and closes its log a moment later.
for _ in $(seq 1 200); do [ -f "$demo/uninstall.log" ] && log_ends_closed "$demo/uninstall.log" && break; sleep 0.1; done
[ -f "$demo/uninstall.log" ] || fail "unins000.exe wrote no log"
log_ends_closed "$demo/uninstall.log" || fail "the uninstall log does not end with \"Log closed.\""
[ "$rc" = "$expected_uninstall_exit" ] || fail "unins000.exe: exit code $rc, expected $expected_uninstall_exit"
grep -q "Removed all? Yes" "$demo/uninstall.log" || fail "the uninstall log does not say \"Removed all? Yes\""
tr -d '\r' <"$demo/uninstall.log" | tail -n 8

step "what is left"
left=0
if [ -e "$unix_app" ]; then echo "left: $app_dir: $(cd "$unix_app" && find . | tr '\n' ' ')"; left=1; fi
if [ -e "$start_menu/$group_shortcut" ] || [ -e "$start_menu/Orvo Demo" ]; then echo "left: the Start Menu folder Orvo Demo"; left=1; fi
if wine reg query "$uninstall_key" >/dev/null 2>&1; then echo "left: $uninstall_key"; left=1; fi
if wine reg query "$app_key" >/dev/null 2>&1; then echo "left: $app_key"; left=1; fi
[ "$left" = 0 ] || fail "the uninstall left the things above"
echo "nothing: no files, no folder, no shortcut, no Uninstall key, no registry key"
echo
echo "demo: installed and uninstalled the demo package under Wine (exit codes $expected_install_exit and $expected_uninstall_exit)"
