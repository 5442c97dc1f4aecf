// S := S + X appends in place without disturbing strings that share the text.
procedure Main;
var S, Keep: String; I: Integer;
begin
  S := 'ab';
  Keep := S;
  S := S + 'c';
  S := S + S;
  Log(S + ' ' + Keep);        // expect: abcabc ab
  S := '';
  for I := 1 to 1000 do S := S + 'x';
  Log(IntToStr(Length(S)));   // expect: 1000
end;
begin
end.
