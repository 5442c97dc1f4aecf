// String case labels may not repeat either.
procedure Main;
begin
  case 'b' of
    'a': Log('a');
    'b', 'a': Log('again');
  end;
end;
// expect compile error: compile_case_duplicate_string.pas(6:10): Error: Duplicate case label
