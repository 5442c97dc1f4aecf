// In a case statement a ';' before else is allowed, and labels that do not overlap are fine.
procedure Main;
var I: Integer;
begin
  for I := 1 to 3 do
    case I of
      1: Log('one');      // expect: one
      2..2: Log('two');   // expect: two
    else
      Log('else');        // expect: else
    end;
end;
