// Environment, command line, names, mutexes, DLLs, casts, window messages, OEM text.
const
  Shared = 'abc';
procedure Main;
var S, A, B: String; H, Err, R: Integer; M, Cs, Ma, Mi, Bu, Sp: Integer; V1, V2: Cardinal;
begin
  Log(GetEnv('ORVO_NO_SUCH_VARIABLE') + '|' + IntToStr(ParamCount) + '|' + ParamStr(1) + '|' + ParamStr(0) + '|' + ParamStr(9));  // expect: |2|/SILENT|C:\setup.exe|
  Log(GetCmdTail);                                               // expect: /SILENT /DIR=x
  Log(BoolToStr(Copy(GetTempDir, Length(GetTempDir), 1) = '\') + BoolToStr(DirExists(GetWinDir)) + BoolToStr(DirExists(GetSystemDir)));  // expect: TrueTrueTrue
  Log(BoolToStr(GetComputerNameString <> '') + BoolToStr(GetUserNameString <> ''));  // expect: TrueTrue
  Log(BoolToStr(IsAdminLoggedOn) + BoolToStr(IsPowerUserLoggedOn));  // expect: TrueTrue
  Log(SysErrorMessage(2));                                       // expect: File not found
  Log(BoolToStr(CheckForMutexes(' OrvoScriptTestMutex , ')));    // expect: False
  CreateMutex('OrvoScriptTestMutex');
  Log(BoolToStr(CheckForMutexes('Other,, OrvoScriptTestMutex ')));  // expect: True
  H := LoadDLL('kernel32.dll', Err);
  Log(BoolToStr(H <> 0) + ' ' + IntToStr(Err));                  // expect: True 0
  A := 'abc';
  B := 'abd';
  Log(BoolToStr(CallDLLProc(H, 'lstrcmpA', CastStringToInteger(A), CastStringToInteger(B), R)) + ' ' + IntToStr(R));  // expect: True -1
  Log(BoolToStr(CallDLLProc(H, 'NoSuchExport', 0, 0, R)));       // expect: False
  Log(CastIntegerToString(CastStringToInteger(A)) + '|' + CastIntegerToString(0) + '|');  // expect: abc||
  { A DLL writing through the address changes only that variable: its copies
    and the constant it came from keep their text. }
  A := Shared;
  B := A;
  S := 'XYZ';
  CallDLLProc(H, 'lstrcpyA', CastStringToInteger(A), CastStringToInteger(S), R);
  Log(A + ' ' + B + ' ' + Shared);                              // expect: XYZ abc abc
  try
    CastIntegerToString(16);
  except
    Log(GetExceptionMessage);                                    // expect: CastIntegerToString: no readable text at address 16
  end;
  Log(BoolToStr(FreeDLL(H)) + BoolToStr(FreeDLL(H)) + BoolToStr(CallDLLProc(H, 'lstrcmpA', 0, 0, R)));  // expect: TrueFalseFalse
  H := LoadDLL('x:\no\such.dll', Err);
  Log(IntToStr(H) + ' ' + BoolToStr(Err <> 0));                  // expect: 0 True
  M := RegisterWindowMessage('OrvoScriptTestMessage');
  Log(BoolToStr(M >= $C000) + BoolToStr(M = RegisterWindowMessage('OrvoScriptTestMessage')));  // expect: TrueTrue
  Log(IntToStr(FindWindowByClassName('OrvoNoSuchWindowClass')) + IntToStr(FindWindowByWindowName('Orvo no such window')));  // expect: 00
  S := 'Plain text';
  CharToOemBuff(S);
  OemToCharBuff(S);
  Log(S);                                                        // expect: Plain text
  Sleep(1);
  { version resources: four numbers from the high and low words }
  Log(BoolToStr(GetVersionNumbersString(GetSystemDir + '\kernel32.dll', S)) + ' ' +
      BoolToStr(GetVersionNumbers(GetSystemDir + '\kernel32.dll', V1, V2)));  // expect: True True
  Log(BoolToStr(Format('%d.%d.%d.%d', [V1 shr 16, V1 and $FFFF, V2 shr 16, V2 and $FFFF]) = S));  // expect: True
  Log(BoolToStr(GetVersionNumbersString(ExpandConstant('{tmp}\none.dll'), S)));  // expect: False
  GetFullWinVersion(Ma, Mi, Bu, Sp);
  Log(BoolToStr(Format('%d.%.2d.%d', [Ma, Mi, Bu]) = GetWindowsVersionString));  // expect: True
  Cs := GetUILanguage;
  Log(BoolToStr(Cs > 0));                                        // expect: True
  Log(BoolToStr(ScaleX(6) > 0) + BoolToStr(ScaleX(12) = 2 * ScaleX(6)) + BoolToStr(ScaleY(26) = 2 * ScaleY(13)));  // expect: TrueTrueTrue
  BringToFrontAndRestore;                                        // expect: (brought to front)
  Log(BoolToStr(Terminated) + BoolToStr(IsProtectedSystemFile(GetSystemDir + '\kernel32.dll')));  // expect: FalseFalse
end;
begin end.
