// An uncaught runtime error reports its message and the line it happened on.
procedure Deeper(A: array of Integer);
begin
  Log('before');          // expect: before
  A[5] := 1;
end;
procedure Main;
var A: array of Integer;
begin
  SetLength(A, 2);
  Deeper(A);
end;
// expect runtime error: Index out of range
// expect error line: 5
begin
end.
