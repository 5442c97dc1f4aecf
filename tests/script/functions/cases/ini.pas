// INI functions on a file in the case's temporary folder.
procedure Main;
var F: String;
begin
  F := ExpandConstant('{tmp}\test.ini');
  Log(BoolToStr(SetIniString('Main', 'Name', 'Value', F)));                // expect: True
  SetIniInt('Main', 'Count', 42, F);
  SetIniBool('Main', 'Flag', True, F);
  Log(GetIniString('Main', 'Name', 'def', F) + ' ' + GetIniString('Main', 'Nope', 'def', F));  // expect: Value def
  Log(IntToStr(GetIniInt('Main', 'Count', 7, 0, 0, F)));                  // expect: 42
  Log(IntToStr(GetIniInt('Main', 'Count', 7, 1, 10, F)));                 // expect: 7
  Log(IntToStr(GetIniInt('Main', 'Name', 7, 0, 0, F)));                   // expect: 7
  Log(BoolToStr(GetIniBool('Main', 'Flag', False, F)) + BoolToStr(GetIniBool('Main', 'Missing', True, F)));  // expect: TrueTrue
  Log(GetIniString('Main', 'Flag', '', F));                              // expect: 1
  Log(BoolToStr(IniKeyExists('Main', 'Name', F)) + BoolToStr(IniKeyExists('Main', 'Nope', F)));  // expect: TrueFalse
  Log(BoolToStr(IsIniSectionEmpty('Main', F)) + BoolToStr(IsIniSectionEmpty('Other', F)));        // expect: FalseTrue
  DeleteIniEntry('Main', 'Name', F);
  Log(BoolToStr(IniKeyExists('Main', 'Name', F)));                         // expect: False
  DeleteIniSection('Main', F);
  Log(BoolToStr(IsIniSectionEmpty('Main', F)));                            // expect: True
end;
begin end.
