// Only globals take initial values.
procedure Main;
var I: Integer = 1;
begin
end;
// expect compile error: compile_init_local.pas(3:16): Error: Cannot initialize local variables
begin end.
