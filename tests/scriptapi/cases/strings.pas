// String helpers: StringChange, quotes, periods, percent decoding, MD5, trims, comparisons.
procedure Main;
var S: String; N: Integer;
begin
  S := 'aaa';
  N := StringChange(S, 'a', 'aa');
  Log(S + ' ' + IntToStr(N));                    // expect: aaaaaa 3
  S := 'abc';
  StringChange(S, '', 'x');
  Log(S);                                        // expect: abc
  S := 'a-b-c';
  StringChange(S, '-', '');
  Log(S);                                        // expect: abc
  Log(AddQuotes('x y') + '|' + AddQuotes('xy') + '|' + AddQuotes('  "q r"  ') + '|' + AddQuotes(''));  // expect: "x y"|xy|"q r"|
  Log(RemoveQuotes('""a"b""') + '|' + RemoveQuotes('"'));   // expect: a"b|
  Log(AddPeriod('Done') + '|' + AddPeriod('Done.') + '|' + AddPeriod('Done!') + '|' + AddPeriod('') + '|' + AddPeriod('x?'));  // expect: Done.|Done.|Done!||x?.
  S := 'a%41b';
  Log(BoolToStr(ConvertPercentStr(S)) + ' ' + S);  // expect: True aAb
  S := 'a%4';
  Log(BoolToStr(ConvertPercentStr(S)) + ' ' + S);  // expect: False a%4
  S := '%41%zz%42';
  Log(BoolToStr(ConvertPercentStr(S)) + ' ' + S);  // expect: False A%zz%42
  S := '%4a%4A';
  Log(BoolToStr(ConvertPercentStr(S)) + ' ' + S);  // expect: True JJ
  Log(GetMD5OfString(''));                       // expect: d41d8cd98f00b204e9800998ecf8427e
  Log(GetMD5OfString('abc'));                    // expect: 900150983cd24fb0d6963f7d28e17f72
  Log('[' + Trim('  x  ') + '][' + TrimLeft('  x  ') + '][' + TrimRight('  x  ') + ']');  // expect: [x][x  ][  x]
  Log(IntToStr(CompareStr('a', 'B')) + ' ' + IntToStr(CompareText('a', 'A')) + ' ' + IntToStr(CompareText('ab', 'A')) + ' ' + IntToStr(CompareStr('', 'xyz')));  // expect: 31 0 1 -3
  Log(IntToStr(CharLength('abc', 1)) + IntToStr(CharLength('abc', 4)) + IntToStr(CharLength('', 0)));  // expect: 111
  N := Random(10);
  Log(BoolToStr((N >= 0) and (N < 10)) + ' ' + IntToStr(Random(0)) + IntToStr(Random(1)));  // expect: True 00
end;
begin end.
// CompareStr and CompareText give the difference of the first differing bytes, else of the lengths.
