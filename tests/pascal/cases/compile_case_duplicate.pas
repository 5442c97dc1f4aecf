// A case label may not repeat a value an earlier label (or range) covers.
procedure Main;
var I: Integer;
begin
  I := 3;
  case I of
    1, 2: Log('small');
    4..9: Log('middle');
    7: Log('seven');
  end;
end;
// expect compile error: compile_case_duplicate.pas(9:5): Error: Duplicate case label
