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
echo ok
