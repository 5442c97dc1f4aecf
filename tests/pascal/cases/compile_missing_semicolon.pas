// Compile error: missing_semicolon
procedure Main;
var I: Integer;
begin
  I := 1
  I := 2;
end;
begin end.
// expect compile error: compile_missing_semicolon.pas(6:3): Error: ';' expected but identifier found
