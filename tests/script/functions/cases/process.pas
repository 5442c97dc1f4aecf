// Exec and ShellExec: exit codes, a missing program, the running program itself.
procedure Main;
var Code: Integer;
begin
  Log(BoolToStr(Exec(GetSystemDir + '\cmd.exe', '/C exit 7', '', SW_HIDE, ewWaitUntilTerminated, Code)));  // expect: True
  Log(IntToStr(Code));                                                    // expect: 7
  Log(BoolToStr(Exec(GetSystemDir + '\nosuchprogram.exe', '', '', SW_HIDE, ewWaitUntilTerminated, Code)) + ' ' + IntToStr(Code));  // expect: False 2
  Log(BoolToStr(Exec(ExpandConstant('{tmp}\self.exe'), '', '', SW_HIDE, ewWaitUntilTerminated, Code)) + ' ' + IntToStr(Code));  // expect: False 5
  Log(BoolToStr(ShellExec('', GetSystemDir + '\cmd.exe', '/C exit 3', '', SW_HIDE, ewWaitUntilTerminated, Code)) + ' ' + IntToStr(Code));  // expect: True 3
end;
begin end.
