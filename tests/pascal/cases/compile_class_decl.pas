// Scripts declare exception classes only.
type
  TMine = class(TObject);
procedure Main;
begin
end;
// expect compile error: compile_class_decl.pas(3:17): Error: Scripts can only declare exception classes (derived from Exception)
