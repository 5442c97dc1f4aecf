// Endless recursion is a script error, not a crash.
function Down(N: Integer): Integer;
begin
  Result := Down(N + 1) + 1;
end;
procedure Main;
begin
  Log(IntToStr(Down(0)));
end;
// expect runtime error: Stack overflow
begin
end.
