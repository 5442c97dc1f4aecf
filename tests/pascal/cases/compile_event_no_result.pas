// An event function must be declared as the engine calls it: InitializeSetup is a Boolean function.
procedure InitializeSetup;
begin
end;
// expect compile error: compile_event_no_result.pas(2:11): Error: Invalid prototype for 'InitializeSetup': expected 'function InitializeSetup: Boolean;'
