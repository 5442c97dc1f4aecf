// Strings have value semantics; indexing, built-in routines and Format.
procedure Main;
var
  S, T: String; C: Char; I: Integer;
begin
  S := 'Hello';
  T := S;
  T[1] := 'J';
  Log(S + ' ' + T);                          // expect: Hello Jello
  Log(IntToStr(Length(S)) + ' ' + S[5]);     // expect: 5 o
  C := 'x';
  S := S + C + #33 + 'it''s';
  Log(S);                                    // expect: Hellox!it's
  Log(Copy('abcdef', 2, 3) + Copy('abc', 0, 2) + '|' + Copy('abc', 5, 1) + '|'); // expect: bcdab||
  Log(IntToStr(Pos('cd', 'abcdef')) + IntToStr(Pos('z', 'abc')));          // expect: 30
  S := 'abcdef';
  Delete(S, 2, 2);
  Insert('XY', S, 1);
  Log(S);                                    // expect: XYadef
  Log(UpperCase('MiXed') + LowerCase('MiXed') + Uppercase('q')); // expect: MIXEDmixedQ
  Log(StringOfChar('-', 3) + Trim('  a b  ') + '|');             // expect: ---a b|
  Log(IntToStr(StrToInt('-42') + StrToIntDef('x', 7) + StrToInt('$10'))); // expect: -19
  Log(Format('%d|%5s|%-3s|%x|%.2f|%%', [12, 'ab', 'c', 255, 3.14159])); // expect: 12|   ab|c  |FF|3.14|%
  Log(Format('%s=%d', ['n', Length('four')])); // expect: n=4
  SetLength(S, 2);
  Log(S);                                    // expect: XY
  S := '';
  for I := 1 to 5 do S := S + Chr(Ord('a') + I - 1);
  Log(S);                                    // expect: abcde
  if ('abc' < 'abd') and ('b' > 'abc') and (S = 'abcde') then Log('compare ok'); // expect: compare ok
  Log(IntToStr(CompareText('ABC', 'abc')) + IntToStr(CompareStr('a', 'b')));  // expect: 0-1
  Log(Copy('abcdef', 3, MaxInt) + '|' + IntToStr(Length(#13#10)));  // expect: cdef|2
end;
begin
end.
