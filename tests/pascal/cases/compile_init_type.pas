// A global's initial value must be a constant of its type.
var S: String = 5;
procedure Main;
begin
end;
// expect compile error: compile_init_type.pas(2:17): Error: Incompatible types: 'String' and 'Integer'
begin end.
