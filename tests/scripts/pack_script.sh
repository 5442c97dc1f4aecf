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
echo ok
