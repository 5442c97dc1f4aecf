// The store of a multi-line assignment fails at the statement's own line.
procedure Main;
var A: array of Integer;
begin
  SetLength(A, 2);
  A[5] :=
    1 +
    2;
end;
// expect runtime error: Index out of range
// expect error line: 6
