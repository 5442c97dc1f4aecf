// A typed constant array needs exactly as many values as it has elements.
const
  Names: array[0..2] of String = ('zero', 'one');
procedure Main;
begin
end;
// expect compile error: compile_const_array_count.pas(3:34): Error: Number of elements (2) differs from declaration (3)
