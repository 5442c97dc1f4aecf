#!/usr/bin/env bash
# orvo-pack script: compile errors with positions and exit code 1, --call with
# arguments and results, runtime errors with their position.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tests/scripts/lib/checks.sh"
pack=$ORVO_BUILD/native/tools/pack/orvo-pack
dir=$(work_dir pack_script)
cat >"$dir/ok.pas" <<'PAS'
function Add(A, B: Integer): Integer;
begin
  Result := A + B;
end;
function Greet(Name: String; Loud: Boolean): String;
begin
  Log('greeting ' + Name);
  if Loud then Result := UpperCase(Name) + '!' else Result := Name;
end;
procedure Flip(var B: Boolean);
begin
  B := not B;
end;
function Crash(N: Integer): Integer;
begin
  Result := 100 div N;
end;
begin
end.
PAS
printf 'procedure P;\nbegin\n  Q;\nend;\nbegin end.\n' >"$dir/bad.pas"
expect_ok "$pack" script "$dir/ok.pas" >"$dir/compiled.out"
expect_grep '^compiled: ' "$dir/compiled.out"
out=$("$pack" script "$dir/ok.pas" --call Add 40 2)
expect_eq "$out" "result: 42" "Add 40 2"
out=$("$pack" script "$dir/ok.pas" --call greet world true)
expect_eq "$out" "$(printf 'greeting world\nresult: WORLD!')" "greet world true"
out=$("$pack" script "$dir/ok.pas" --call Flip false)
expect_eq "$out" "var 1: true" "Flip false"
expect_code 1 "$pack" script "$dir/bad.pas" >"$dir/bad.out" 2>&1
expect_eq "$(cat "$dir/bad.out")" "bad.pas(3:3): Error: Unknown identifier 'Q'" "compile error"
expect_code 1 "$pack" script "$dir/ok.pas" --call Crash 0 >"$dir/crash.out" 2>&1
expect_grep '^Runtime Error \(at 3:[0-9]*\): Division by zero$' "$dir/crash.out"
expect_grep -F 'at ok.pas(16:3)' "$dir/crash.out"
expect_code 1 "$pack" script "$dir/ok.pas" --call Nothing >"$dir/nothing.out" 2>&1
expect_grep -F 'Could not call proc "Nothing"' "$dir/nothing.out"
# event functions are checked against the engine's prototypes
printf 'function NextButtonClick(CurPage: String): Boolean;\nbegin\n  Result := True;\nend;\nbegin end.\n' >"$dir/event.pas"
expect_code 1 "$pack" script "$dir/event.pas" >"$dir/event.out" 2>&1
expect_eq "$(cat "$dir/event.out")" \
  "event.pas(1:10): Error: Invalid prototype for 'NextButtonClick': expected 'function NextButtonClick(CurPageID: Integer): Boolean;'" \
  "event prototype"

# The engine's declarations: portable support functions run here, the version
# functions with --windows, and a function that needs Windows says so by name.
cat >"$dir/api.pas" <<'PAS'
function Paths: String;
var S: String;
begin
  S := 'a-b';
  StringChange(S, '-', '+');
  Result := AddBackslash(ExtractFileDir('C:\x\y.txt')) + S + Format2('%s%s', '!', '?');
end;
function Version: Integer;
begin
  Result := InstallOnThisVersion('4.1,5.0', '0,0');
end;
function Registry: Boolean;
begin
  Result := RegKeyExists(HKEY_CURRENT_USER, 'Software');
end;
begin end.
PAS
"$pack" script "$dir/api.pas" --call Paths >"$dir/paths.out"
expect_grep '^result: C:\\x\\a\+b!\?$' "$dir/paths.out"
"$pack" script "$dir/api.pas" --windows nt:5.1.2600:2 --call Version >"$dir/version.out"
expect_grep '^result: 0$' "$dir/version.out"
"$pack" script "$dir/api.pas" --windows nt:4.0.1381 --call Version >"$dir/version4.out"
expect_grep '^result: 2$' "$dir/version4.out"
expect_code 1 "$pack" script "$dir/api.pas" --call Version >"$dir/noversion.out" 2>&1
expect_grep '"InstallOnThisVersion" needs Windows and is not available in orvo-pack script \(give --windows VERSION\)' "$dir/noversion.out"
expect_code 1 "$pack" script "$dir/api.pas" --call Registry >"$dir/registry.out" 2>&1
expect_grep '^Runtime Error \(at [0-9]+:[0-9]+\): "RegKeyExists" needs Windows and is not available in orvo-pack script$' "$dir/registry.out"
expect_code 2 "$pack" script "$dir/api.pas" --windows xp --call Version >"$dir/badwin.out" 2>&1
echo ok
