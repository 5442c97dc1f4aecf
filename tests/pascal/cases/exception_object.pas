// "on E: Exception do" binds E: its Message and ClassName, scoped to the handler.
var E: Integer;

procedure Main;
var S: String; I: Integer;
begin
  E := 7;
  try
    RaiseException('boom');
  except
    on E: Exception do Log(E.ClassName + ': ' + E.Message);  // expect: Exception: boom
  end;
  Log(IntToStr(E));                                          // expect: 7
  try
    Abort;
  except
    on X: Exception do
    begin
      S := X.Message;
      Log(X.ClassName);                                      // expect: EAbort
    end;
  end;
  try
    I := 0;
    I := 1 div I;
  except
    on Err: Exception do Log(Err.Message);                   // expect: Division by zero
  end;
  // nested handlers: each E is the exception its own handler caught
  try
    raise Exception.Create('outer');
  except
    on E: Exception do
    begin
      try
        RaiseException('inner');
      except
        on E: Exception do Log('in ' + E.Message);           // expect: in inner
      end;
      Log('out ' + E.Message);                               // expect: out outer
    end;
  end;
  // the handler runs again with a fresh exception each time
  for I := 1 to 2 do
    try
      RaiseException('pass ' + IntToStr(I));
    except
      on E: Exception do Log(E.Message);                     // expect: pass 1
    end;                                                     // expect: pass 2
  try
    RaiseException('plain');
  except
    on Exception do Log(GetExceptionMessage);                // expect: plain
  end;
  Log('[' + GetExceptionClassName + ']');                    // expect: []
end;

begin
end.
