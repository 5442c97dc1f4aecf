// Message boxes go through the host (answers 6, then 7, then OK), the log,
// messages, constants, the wizard's state and previous data.
const
  Long = 'A123456789B123456789C123456789D123456789E123456789F123456789';
procedure Main;
var R: Integer; Key: String;
begin
  R := MsgBox('Question?', mbConfirmation, MB_YESNO);
  Log(IntToStr(R));                                           // expect: 6
  Log(IntToStr(SuppressibleMsgBox('Again?', mbError, MB_YESNO, IDNO)));  // expect: 7
  Log(BoolToStr(ExitSetupMsgBox));                            // expect: False
  Log(SetupMessage(msgButtonOK));                             // expect: message 19
  Log(BoolToStr(ExpandConstant('{tmp}') = ExpandConstantEx('{tmp}', 'x', 'y')));  // expect: True
  Log(ExpandConstantEx('{x}!', 'x', 'value'));                 // expect: value!
  Log(ActiveLanguage);                                         // expect: english
  Log(GetShellFolder(True, sfDocs) + ' ' + GetShellFolder(False, sfDesktop));  // expect: common7 user0
  Log(BoolToStr(WizardSilent) + BoolToStr(IsUninstaller));     // expect: TrueFalse
  Log(GetPreviousData('Name', 'none'));                        // expect: none
  Log(BoolToStr(SetPreviousData(0, 'Name', 'x')) + BoolToStr(SetPreviousData(0, 'Name', '')));  // expect: FalseTrue
  Key := 'Software\Microsoft\Windows\CurrentVersion\Uninstall\OrvoScriptTest_ov1';
  RegWriteStringValue(HKEY_CURRENT_USER, Key, 'Orvo Setup CodeFile: Name', 'stored');
  Log(GetPreviousData('Name', 'none') + ' ' + GetPreviousData('Other', 'none'));  // expect: stored none
  RegDeleteKeyIncludingSubkeys(HKEY_CURRENT_USER, Key);
  try
    RaiseException('shown');
  except
    ShowExceptionMessage;
  end;
end;
begin end.
// expect: box: Question?|1|4|shown|0
// expect: box: Again?|2|4|suppressible|7
// expect: box: exit?|1|4|shown|7
// expect: box: error: shown.
