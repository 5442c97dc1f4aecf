#!/usr/bin/env bash
# A package whose script adds one page of each class in InitializeWizard and
# fills their values: it builds with orvo-pack, and a very silent run walks
# the wizard through those pages; the values reach the script's
# NextButtonClick on each page (in page-ID order) and the installation runs,
# the progress page is never walked to, and a page's own OnNextButtonClick can stop the walk.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${ORVO_BUILD:-$here/build}
. "$here/tests/scripts/lib/checks.sh"
pack=$build/native/tools/pack/orvo-pack
work=$build/win32/script-pages-test
rm -rf "$work"; mkdir -p "$work"
require_file "$pack" "$build/win32/src/setup/orvosetup.exe"
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
. "$here/scripts/wine-env.sh" "$build/win32"
orvo_wine_prefix

cp -r "$here/examples/demo/files" "$work/files"
package() { # name (its script is $work/name.pas)
  sed -e "s/\"BaseFilename\": \"setup\"/\"BaseFilename\": \"$1\"/" \
      -e 's/"AppId": "OrvoDemo"/"AppId": "OrvoScriptPages"/' \
      -e "s|\"Compression\":|\"Script\": \"$1.pas\",\n  \"Compression\":|" "$here/examples/demo/demo.json" >"$work/$1.json"
  expect_ok "$pack" build "$work/$1.json" -o "$work/out" >"$work/$1.pack.out" 2>&1
  require_file "$work/out/$1.exe"
}
run() { # log exe
  local rc=0
  "$here/scripts/wine-run.sh" "$work/out/$2.exe" /VERYSILENT /SUPPRESSMSGBOXES '/DIR=C:\OrvoScriptPages' \
    "/LOG=$(winpath "$1.crlf")" >"$1.out" 2>&1 || rc=$?
  if [ -f "$1.crlf" ]; then tr -d '\r' <"$1.crlf" >"$1"; fi
  return "$rc"
}

cat >"$work/pages.pas" <<'PAS'
var
  Query: TInputQueryWizardPage;
  Option: TInputOptionWizardPage;
  Dir: TInputDirWizardPage;
  FilePage: TInputFileWizardPage;
  Msg: TOutputMsgWizardPage;
  Memo: TOutputMsgMemoWizardPage;
  Progress: TOutputProgressWizardPage;
  Custom: TWizardPage;

procedure InitializeWizard;
begin
  Query := CreateInputQueryPage(wpWelcome, 'Who', 'Your name', 'Please fill in:');
  Query.Add('Name:', False);
  Query.Add('Password:', True);
  Query.Values[0] := 'Ada';
  Query.Values[1] := 'pw';
  Option := CreateInputOptionPage(Query.ID, 'Pick', 'One', 'Choose:', True, False);
  Option.Add('Small');
  Option.Add('Large');
  Option.SelectedValueIndex := 1;
  Dir := CreateInputDirPage(Option.ID, 'Where', 'Folder', 'Data folder:', False, '');
  Dir.Add('');
  Dir.Values[0] := 'C:\OrvoPagesData\';
  FilePage := CreateInputFilePage(Dir.ID, 'File', 'Config', 'Config file:');
  FilePage.Add('', 'All files|*.*', '');
  FilePage.Values[0] := 'C:\config.ini';
  Msg := CreateOutputMsgPage(FilePage.ID, 'Note', 'Read', 'A note.');
  Memo := CreateOutputMsgMemoPage(Msg.ID, 'Memo', 'Read', 'Text:', 'Memo text');
  Custom := CreateCustomPage(Memo.ID, 'Custom', 'Empty');
  Progress := CreateOutputProgressPage('Working', 'Wait');
  Log('Pages created: ' + IntToStr(Query.ID) + '..' + IntToStr(Progress.ID));
  // the main form exists (no background window is shown): its About box
  MainForm.ShowAboutBox;
  if MainForm <> nil then Log('About box shown');
end;

function NextButtonClick(CurPageID: Integer): Boolean;
begin
  if CurPageID = Query.ID then Log('Next on query: ' + Query.Values[0] + '/' + Query.Values[1])
  else if CurPageID = Option.ID then Log('Next on option: ' + IntToStr(Option.SelectedValueIndex))
  else if CurPageID = Dir.ID then Log('Next on dir: ' + Dir.Values[0])
  else if CurPageID = FilePage.ID then Log('Next on file: ' + FilePage.Values[0])
  else if CurPageID = Msg.ID then Log('Next on message: ' + Msg.MsgLabel.Caption)
  else if CurPageID = Memo.ID then Log('Next on memo: ' + Memo.SubCaptionLabel.Caption)
  else if CurPageID = Custom.ID then Log('Next on custom: ' + Custom.Caption)
  else if CurPageID = Progress.ID then Log('Next on progress');
  Result := True;
end;
PAS
cat "$here/tests/scripts/lib/vendor-functions.pas" >>"$work/pages.pas"
package pages
expect_code 0 run "$work/pages.log" pages
require_file "$work/pages.log"
expect_no_grep 'Script error' "$work/pages.log"
expect_grep 'Pages created: 100\.\.107$' "$work/pages.log"
expect_grep 'Orvo Setup version [0-9]' "$work/pages.log"
expect_grep 'About box shown$' "$work/pages.log"
# In order, each once.
sed -n 's/.*\(Next on .*\)$/\1/p' "$work/pages.log" >"$work/pages.next"
printf '%s\n' 'Next on query: Ada/pw' 'Next on option: 1' 'Next on dir: C:\OrvoPagesData' \
  'Next on file: C:\config.ini' 'Next on message: A note.' 'Next on memo: Text:' 'Next on custom: Custom' \
  >"$work/pages.want"
expect_ok cmp "$work/pages.want" "$work/pages.next"
expect_no_grep 'Next on progress' "$work/pages.log"
# The installation is removed again, so the shared test prefix stays as it was.
app=$WINEPREFIX/drive_c/OrvoScriptPages
require_file "$app/unins000.exe"
expect_code 0 "$here/scripts/wine-run.sh" "$app/unins000.exe" /VERYSILENT /SUPPRESSMSGBOXES \
  "/LOG=$(winpath "$work/uninstall.log")" >"$work/uninstall.out" 2>&1
for _ in $(seq 1 150); do grep -q 'Log closed\.' "$work/uninstall.log" 2>/dev/null && break; sleep 0.1; done
expect_grep 'Removed all\? Yes' "$work/uninstall.log"
[ ! -e "$app" ] || fail "the pages package's folder is still there"

# A page's own OnNextButtonClick refuses: the silent walk stops on it.
cat >"$work/veto.pas" <<'PAS'
var
  Query: TInputQueryWizardPage;

function QueryNext(Sender: TWizardPage): Boolean;
begin
  Log('Page event on ' + IntToStr(Sender.ID) + ' with ''' + Query.Values[0] + '''');
  Result := Query.Values[0] <> '';
end;

procedure InitializeWizard;
begin
  Query := CreateInputQueryPage(wpWelcome, 'Who', 'Your name', '');
  Query.Add('Name:', False);
  Query.OnNextButtonClick := @QueryNext;
end;
PAS
cat "$here/tests/scripts/lib/vendor-functions.pas" >>"$work/veto.pas"
package veto
expect_code 1 run "$work/veto.log" veto
expect_grep "Page event on 100 with ''$" "$work/veto.log"
expect_grep 'Failed to proceed to next wizard page; aborting' "$work/veto.log"
