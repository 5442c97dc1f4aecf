#!/usr/bin/env bash
# Pictures of the uninstaller's windows under Xvfb, in English and in German:
# the confirmation, the progress form with the shared-file question over it,
# the question alone, the progress form alone and the final message. Two small applications that share
# a file are installed in a throwaway copy of the test prefix; the second one's
# uninstaller is answered as a user would. The pictures go to
# build/screenshots/uninstall/ for people to look at.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVO_BUILD:-$here/build}
export ORVO_BUILD=$build
out=$build/screenshots/uninstall
mkdir -p "$out"
rm -f "$out"/*.png
. "$here/tests/scripts/lib/install.sh"
. "$here/tests/scripts/lib/packages.sh"
click=$win32/tests/uninstall/click/orvo_uninstclick.exe
require_file "$click"
wineserver -k 2>/dev/null || true
eval "$("$here/scripts/xvfb.sh" start)"
trap '"$here/scripts/xvfb.sh" stop; cleanup' EXIT
export ORVO_KEEP_DISPLAY=1
wineserver -p </dev/null >/dev/null 2>&1
wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
build_setup sharedA sharedB

# The X window of the top-level window captioned $1, once it is there.
window_id() {
  local id=
  for _ in $(seq 100); do
    id=$(xwininfo -root -tree 2>/dev/null | grep -F "\"$1\"" | awk '{print $1}' | head -n 1)
    [ -n "$id" ] && break
    sleep 0.1
  done
  echo "$id"
}
shot() { # name caption
  local id
  id=$(window_id "$2")
  [ -n "$id" ] || { echo "uninstall-screenshots.sh: no window \"$2\" for $1" >&2; return; }
  sleep 0.7
  import -window "$id" "$out/$1.png"
  echo "screenshot: $out/$1.png"
}
screen() { # name
  import -window root "$scratch/root.png"
  convert "$scratch/root.png" -trim +repage "$out/$1.png"
  echo "screenshot: $out/$1.png"
}

pictures() { # lang title question-caption yes-to-all
  local lang=$1 title=$2 question=$3 log=$scratch/uninstall-$1.log upid
  for app in A B; do
    setup "shared$app" "$scratch/install-$app-$lang.log" /VERYSILENT /SUPPRESSMSGBOXES "/LANG=$lang"
    [ "$rc" = 0 ] || fail "installing $app in $lang: exit code $rc"
  done
  uninstall "$drive_c/Program Files/OrvoSharedA/unins000.exe" "$scratch/uninstall-A-$lang.log" /VERYSILENT
  timeout 120 wine "$drive_c/Program Files/OrvoSharedB/unins000.exe" "/LOG=$(winpath "$log")" </dev/null \
    >"$log.out" 2>&1 &
  upid=$!
  shot "confirm-$lang" "$title"
  wine "$click" "$title" bOK >/dev/null 2>&1
  shot "shared-file-$lang" "$question"
  screen "progress-and-question-$lang"
  wine "$click" "$question" YesToAllButton >/dev/null 2>&1
  # The progress form stays at least a second after the last record.
  sleep 0.3
  screen "progress-$lang"
  # The final message shares its caption with the progress form: wait for the
  # log to name it, then take the screen.
  for _ in $(seq 100); do grep -q 'Message box' "$log" 2>/dev/null && break; sleep 0.1; done
  sleep 1
  screen "final-$lang"
  wine "$click" "$title" OK >/dev/null 2>&1
  wait "$upid" || true
}
pictures en "OrvoSharedB Uninstall" "Remove Shared File?"
pictures de "OrvoSharedB entfernen" "Gemeinsame Datei entfernen?"
