// Compile error: forward_missing
procedure Later; forward;
procedure Main;
begin
  Later;
end;
begin end.
// expect compile error: compile_forward_missing.pas(2:11): Error: Unsatisfied forward declaration: 'Later'
