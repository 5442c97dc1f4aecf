// RaiseException, GetExceptionMessage and a function that needs Windows.
procedure Main;
begin
  Log(GetExceptionMessage);                 // expect: (There is no current exception)
  try
    RaiseException('Custom failure');
  except
    Log(GetExceptionMessage);               // expect: Custom failure
  end;
  try
    Abort;
  except
    Log('aborted');                         // expect: aborted
  end;
  RegWriteStringValue(HKEY_CURRENT_USER, 'Software\x', 'v', 'd');
end;
begin end.
// expect runtime error: REGWRITESTRINGVALUE needs Windows
