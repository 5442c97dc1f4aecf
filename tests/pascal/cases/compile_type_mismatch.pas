// Compile error: type_mismatch
procedure Main;
var I: Integer;
begin
  I := 'abc';
end;
begin end.
// expect compile error: compile_type_mismatch.pas(5:8): Error: Incompatible types: 'Integer' and 'String'
