// The registry functions against the test prefix's HKEY_CURRENT_USER.
const
  K = 'Software\OrvoScriptTest\Registry';
procedure Main;
var S: String; D: Cardinal; Names: TArrayOfString; I: Integer;
begin
  RegDeleteKeyIncludingSubkeys(HKEY_CURRENT_USER, K);
  Log(BoolToStr(RegKeyExists(HKEY_CURRENT_USER, K)));                          // expect: False
  Log(BoolToStr(RegWriteStringValue(HKEY_CURRENT_USER, K, 'Str', 'hello')));   // expect: True
  Log(BoolToStr(RegKeyExists(HKEY_CURRENT_USER, K)) + BoolToStr(RegValueExists(HKEY_CURRENT_USER, K, 'Str')) +
      BoolToStr(RegValueExists(HKEY_CURRENT_USER, K, 'None')));               // expect: TrueTrueFalse
  RegQueryStringValue(HKEY_CURRENT_USER, K, 'Str', S);
  Log(S);                                                                     // expect: hello
  RegWriteExpandStringValue(HKEY_CURRENT_USER, K, 'Exp', '%TEMP%\x');
  RegWriteStringValue(HKEY_CURRENT_USER, K, 'Exp', '%WINDIR%\y');             { keeps the expandable type }
  S := '';
  Log(BoolToStr(RegQueryStringValue(HKEY_CURRENT_USER, K, 'Exp', S)) + ' ' + S);  // expect: True %WINDIR%\y
  Log(BoolToStr(RegQueryMultiStringValue(HKEY_CURRENT_USER, K, 'Exp', S)));   // expect: False
  RegWriteMultiStringValue(HKEY_CURRENT_USER, K, 'Multi', 'a' + #0 + 'bc');
  S := '';
  Log(BoolToStr(RegQueryMultiStringValue(HKEY_CURRENT_USER, K, 'Multi', S)) + ' ' + IntToStr(Length(S)) + ' ' +
      Copy(S, 3, 2));                                                          // expect: True 4 bc
  Log(BoolToStr(RegQueryStringValue(HKEY_CURRENT_USER, K, 'Multi', S)));       // expect: False
  Log(BoolToStr(RegWriteDWordValue(HKEY_CURRENT_USER, K, 'Num', 4000000000)));  // expect: True
  RegQueryDWordValue(HKEY_CURRENT_USER, K, 'Num', D);
  Log(IntToStr(D));                                                           // expect: 4000000000
  Log(BoolToStr(RegQueryDWordValue(HKEY_CURRENT_USER, K, 'Str', D)));         // expect: False
  RegWriteBinaryValue(HKEY_CURRENT_USER, K, 'Bin', 'A' + #0 + 'B');
  RegQueryBinaryValue(HKEY_CURRENT_USER, K, 'Bin', S);
  Log(IntToStr(Length(S)) + ' ' + IntToStr(Ord(S[2])) + S[3]);               // expect: 3 0B
  RegWriteStringValue(HKEY_CURRENT_USER, K + '\Sub1', '', 'x');
  RegWriteStringValue(HKEY_CURRENT_USER, K + '\Sub2\Deeper', 'v', 'x');
  Log(BoolToStr(RegGetSubkeyNames(HKEY_CURRENT_USER, K, Names)) + ' ' + IntToStr(GetArrayLength(Names)));  // expect: True 2
  RegGetValueNames(HKEY_CURRENT_USER, K, Names);
  S := '';
  for I := 0 to GetArrayLength(Names) - 1 do
    if (Names[I] = 'Bin') or (Names[I] = 'Num') then S := S + Names[I];
  Log(IntToStr(GetArrayLength(Names)) + ' ' + IntToStr(Length(S)));          // expect: 5 6
  Log(BoolToStr(RegGetSubkeyNames(HKEY_CURRENT_USER, K + '\Missing', Names)));  // expect: False
  Log(BoolToStr(RegDeleteValue(HKEY_CURRENT_USER, K, 'Bin')) + BoolToStr(RegDeleteValue(HKEY_CURRENT_USER, K, 'Bin')));  // expect: TrueFalse
  Log(BoolToStr(RegDeleteKeyIfEmpty(HKEY_CURRENT_USER, K + '\Sub2')) + BoolToStr(RegDeleteKeyIfEmpty(HKEY_CURRENT_USER, K + '\Sub2\Deeper')));  // expect: FalseFalse
  RegDeleteValue(HKEY_CURRENT_USER, K + '\Sub2\Deeper', 'v');
  Log(BoolToStr(RegDeleteKeyIfEmpty(HKEY_CURRENT_USER, K + '\Sub2\Deeper')));  // expect: True
  Log(BoolToStr(RegDeleteKeyIncludingSubkeys(HKEY_CURRENT_USER, K)) + BoolToStr(RegKeyExists(HKEY_CURRENT_USER, K)));  // expect: TrueFalse
end;
begin end.
