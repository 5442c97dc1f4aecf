// Event functions declared as the engine calls them compile and run; the
// parameter names are the script's own.
var Steps: String;

function InitializeSetup: Boolean;
begin
  Result := True;
end;

procedure CancelButtonClick(PageID: Integer; var Cancel, Confirm: Boolean);
begin
  Confirm := PageID <> 1;
end;

procedure CurStepChanged(Step: Integer);
begin
  Steps := Steps + IntToStr(Step);
end;

procedure Main;
var Cancel, Confirm: Boolean;
begin
  Confirm := True;
  CancelButtonClick(1, Cancel, Confirm);
  CurStepChanged(1);
  CurStepChanged(2);
  if InitializeSetup and not Confirm then Log('events ' + Steps); // expect: events 12
end;
