// The CPU-bound benchmark program (about a second); work.lua is the same program in Lua.
function Fib(N: Integer): Integer;
begin
  if N < 2 then Result := N else Result := Fib(N - 1) + Fib(N - 2);
end;

function Work: Integer;
var
  I, J, Sum: Integer;
  S: String;
  A: array of Integer;
begin
  Sum := 0;
  for I := 1 to 33000000 do Sum := (Sum + I * 7) mod 1000003;
  SetLength(A, 100000);
  for J := 1 to 220 do
    for I := 0 to 99999 do A[I] := (A[I] + I) xor J;
  S := '';
  for I := 1 to 20000 do S := S + Chr(65 + I mod 26);
  for I := 1 to Length(S) do
    if S[I] = 'A' then Inc(Sum);
  Result := Sum + Length(S) + A[500] + Fib(32);
end;

function OnEvent(PageID: Integer): Boolean;
begin
  Result := PageID <> 0;
end;

begin
end.
