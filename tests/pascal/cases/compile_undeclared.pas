// Compile error: undeclared
procedure Main;
begin
  X := 1;
end;
begin end.
// expect compile error: compile_undeclared.pas(4:3): Error: Unknown identifier 'X'
