// Typed constants cannot be assigned.
const
  Names: array[0..1] of String = ('zero', 'one');
procedure Main;
begin
  Names[0] := 'none';
end;
// expect compile error: compile_const_array_write.pas(6:3): Error: Left side cannot be assigned to
