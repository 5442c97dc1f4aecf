// CancelButtonClick's Cancel and Confirm are var parameters; a forward declaration is checked too.
procedure CancelButtonClick(CurPageID: Integer; Cancel, Confirm: Boolean); forward;
procedure CancelButtonClick(CurPageID: Integer; Cancel, Confirm: Boolean);
begin
end;
// expect compile error: compile_event_var_param.pas(2:11): Error: Invalid prototype for 'CancelButtonClick': expected 'procedure CancelButtonClick(CurPageID: Integer; var Cancel, Confirm: Boolean);'
