// Compile error: var_arg
procedure P(var A: Integer);
begin
end;
procedure Main;
begin
  P(1 + 2);
end;
begin end.
// expect compile error: compile_var_arg.pas(7:7): Error: Variable required
