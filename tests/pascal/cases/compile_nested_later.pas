// A nested routine sees only what is declared before it.
procedure Main;
  procedure Inner;
  begin
    Later := 1;
  end;
var Later: Integer;
begin
  Inner;
end;
// expect compile error: compile_nested_later.pas(5:5): Error: Unknown identifier 'Later'
begin
end.
