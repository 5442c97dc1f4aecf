// The ';' before else ends the if statement: a mistake with its own message.
procedure Main;
var I: Integer;
begin
  I := 1;
  if I = 1 then
    Log('one');
  else
    Log('other');
end;
// expect compile error: compile_semicolon_else.pas(7:15): Error: ';' not allowed before 'ELSE'
