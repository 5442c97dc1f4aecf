// try/except/finally, nesting, re-raise, exit and break through finally, runtime errors caught.
var Trace: String;

procedure Fail(Msg: String);
begin
  RaiseException(Msg);
end;

function WithFinally(Quit: Boolean): Integer;
begin
  Result := 1;
  try
    if Quit then Exit;
    Result := 2;
  finally
    Trace := Trace + 'f';
  end;
  Result := 3;
end;

procedure Main;
var I: Integer; A: array of Integer;
begin
  try
    Fail('boom');
    Log('not reached');
  except
    Log('caught ' + GetExceptionMessage);    // expect: caught boom
  end;
  try
    try
      Fail('inner');
    finally
      Log('finally runs');                    // expect: finally runs
    end;
  except
    Log('outer ' + GetExceptionMessage);      // expect: outer inner
  end;
  try
    try
      Fail('first');
    except
      raise;
    end;
  except
    Log('re-raised ' + GetExceptionMessage);  // expect: re-raised first
  end;
  Trace := '';
  Log(IntToStr(WithFinally(True)) + IntToStr(WithFinally(False)) + Trace); // expect: 13ff
  Trace := '';
  for I := 1 to 5 do
    try
      if I = 3 then Break;
      Trace := Trace + IntToStr(I);
    finally
      Trace := Trace + '.';
    end;
  Log(Trace);                                 // expect: 1.2..
  try
    I := 0;
    I := 5 div I;
  except
    Log(GetExceptionMessage);                 // expect: Division by zero
  end;
  try
    SetLength(A, 2);
    A[2] := 1;
  except
    Log(GetExceptionMessage);                 // expect: Index out of range
  end;
  try
    raise Exception.Create('created');
  except
    Log(GetExceptionMessage);                 // expect: created
  end;
  Log(GetExceptionMessage);                   // expect: (There is no current exception)
  Fail('unhandled');
end;
// expect runtime error: unhandled
// expect error line: 6
begin
end.
