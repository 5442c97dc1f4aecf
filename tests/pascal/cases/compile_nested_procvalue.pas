// A nested routine needs its enclosing frame, so it cannot be a procedure value.
type TProc = procedure;
procedure Main;
var P: TProc;
  procedure Inner;
  begin
  end;
begin
  P := @Inner;
end;
// expect compile error: compile_nested_procvalue.pas(9:9): Error: A nested routine cannot be a procedure value
begin
end.
