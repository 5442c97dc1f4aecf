// Exception classes: declarations, several "on" clauses that filter by class
// (the first match runs), "else", exceptions as values (raise E, variables of
// exception types, is and casts), EAbort.Create and the engine's EAbort.
type
  EMyError = class(Exception);
  EMyDetail = class(EMyError) end;

var Saved: Exception;

procedure Check(Kind: Integer);
var Zero: Integer;
begin
  try
    case Kind of
      1: raise EMyError.Create('my');
      2: raise EMyDetail.Create('detail');
      3: raise EAbort.Create('aborted');
      4: RaiseException('plain');
      5: Abort;
      6: Zero := 1 div Zero;
    end;
  except
    on E: EMyDetail do Log('detail: ' + E.Message + ' ' + E.ClassName);
    on E: EMyError do Log('my: ' + E.Message + ' ' + E.ClassName);
    on EAbort do Log('abort: ' + GetExceptionClassName + ' ' + GetExceptionMessage);
  else
    Log('else: ' + GetExceptionMessage);
  end;
end;

procedure Unmatched;
begin
  try
    raise EMyError.Create('goes on');
  except
    on EAbort do Log('not this one');
  end;
end;

procedure Main;
var E: Exception; Mine: EMyError;
begin
  Check(1); // expect: my: my EMyError
  Check(2); // expect: detail: detail EMyDetail
  Check(3); // expect: abort: EAbort aborted
  Check(4); // expect: else: plain
  Check(5); // expect: abort: EAbort Operation aborted
  Check(6); // expect: else: Division by zero
  try
    Unmatched;
  except
    on E: Exception do Log('outer: ' + E.Message); // expect: outer: goes on
  end;
  try
    raise EMyDetail.Create('kept');
  except
    on X: EMyError do Saved := X;
  end;
  if Saved is EMyDetail then Log('saved is EMyDetail');  // expect: saved is EMyDetail
  if not (Saved is EAbort) then Log('saved is no EAbort'); // expect: saved is no EAbort
  Mine := EMyError(Saved);
  Log(Mine.Message + ' ' + Mine.ClassName);             // expect: kept EMyDetail
  E := EMyError.Create('made first');
  try
    raise E;
  except
    on X: EMyError do Log('raised variable: ' + X.Message); // expect: raised variable: made first
  end;
  try
    try
      raise Saved;
    except
      on EMyDetail do raise;
    end;
  except
    on X: EMyDetail do Log('again: ' + X.Message);     // expect: again: kept
  end;
  try
    raise EMyError.CreateFmt('%d of %s', [3, 'four']);
  except
    on X: EMyError do Log(X.ClassName + ': ' + X.Message); // expect: EMyError: 3 of four
  end;
  raise EMyDetail.Create('uncaught');
end;
// expect runtime error: uncaught
// expect error line: 83
