// A misspelt exception class in an "on" clause is a compile error, not a catch-all.
procedure Main;
begin
  try
    Abort;
  except
    on EAbrot do Log('never');
  end;
end;
// expect compile error: compile_on_misspelt.pas(7:8): Error: Unknown type 'EAbrot'
