#!/usr/bin/env bash
# orvo-pack script: compile errors with positions and exit code 1, --call with
# arguments and results, runtime errors with their position.
set -euo pipefail
pack=$ORVO_BUILD/native/tools/pack/orvo-pack
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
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
"$pack" script "$dir/ok.pas" | grep -q '^compiled: '
[ "$("$pack" script "$dir/ok.pas" --call Add 40 2)" = "result: 42" ]
[ "$("$pack" script "$dir/ok.pas" --call greet world true)" = "$(printf 'greeting world\nresult: WORLD!')" ]
[ "$("$pack" script "$dir/ok.pas" --call Flip false)" = "var 1: true" ]
set +e
out=$("$pack" script "$dir/bad.pas" 2>&1); rc=$?
[ $rc = 1 ] && [ "$out" = "bad.pas(3:3): Error: Unknown identifier 'Q'" ] || { echo "compile error: rc=$rc out=$out"; exit 1; }
out=$("$pack" script "$dir/ok.pas" --call Crash 0 2>&1); rc=$?
[ $rc = 1 ] || { echo "runtime error gave $rc"; exit 1; }
echo "$out" | grep -q '^Runtime Error (at 3:[0-9]*): Division by zero$' || { echo "runtime error: $out"; exit 1; }
echo "$out" | grep -q 'at ok.pas(16:3)' || { echo "runtime error line: $out"; exit 1; }
"$pack" script "$dir/ok.pas" --call Nothing >/dev/null 2>&1; rc=$?
[ $rc = 1 ] || { echo "missing function gave $rc"; exit 1; }

# The engine's declarations: portable support functions run here, the version
# functions with --windows, and a function that needs Windows says so by name.
. "$(dirname "$0")/lib/checks.sh"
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
