// Compile error: bad_call
procedure P(A: Integer);
begin
end;
procedure Main;
begin
  P(1, 2);
end;
begin end.
// expect compile error: compile_bad_call.pas(7:3): Error: Too many actual parameters
