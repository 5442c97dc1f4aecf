// Compile error: unterminated
procedure Main;
begin
  Log('abc);
end;
begin end.
// expect compile error: compile_unterminated.pas(4:7): Error: Unterminated string
