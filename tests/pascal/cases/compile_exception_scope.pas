// The variable of an "on E: Exception do" handler is not known after the handler.
procedure Main;
begin
  try
    RaiseException('x');
  except
    on E: Exception do Log(E.Message);
  end;
  Log(E.Message);
end;
// expect compile error: compile_exception_scope.pas(9:7): Error: Unknown identifier 'E'
begin
end.
