// NextButtonClick gets the page ID as an Integer.
function NextButtonClick(CurPage: String): Boolean;
begin
  Result := CurPage <> '';
end;
// expect compile error: compile_event_param_type.pas(2:10): Error: Invalid prototype for 'NextButtonClick': expected 'function NextButtonClick(CurPageID: Integer): Boolean;'
