// A runtime error inside a statement that spans lines is reported at the line
// of the failing part, not at the statement's first line.
function Twice(S: String): String;
begin
  Result := S + S;
end;

procedure Main;
var Zero: Integer; S: String;
begin
  Zero := 0;
  S := Twice('a') +
       Twice('b') +
       IntToStr(10 div Zero) +
       Twice('c');
end;
// expect runtime error: Division by zero
// expect error line: 14
