// Compile error: condition_type
procedure Main;
begin
  if 1 then Log('x');
end;
begin end.
// expect compile error: compile_condition_type.pas(4:6): Error: Type of expression must be BOOLEAN
