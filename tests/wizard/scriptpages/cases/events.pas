// Page events held by the pages: the test walks the wizard; the query page
// refuses to be left while its value is empty and keeps the user from
// cancelling on it; the second page skips itself.
var
  Q: TInputQueryWizardPage;

procedure QueryActivate(Sender: TWizardPage);
begin
  Log('activate ' + IntToStr(Sender.ID));
end;

function QueryNext(Sender: TWizardPage): Boolean;
begin
  Log('next ' + IntToStr(Sender.ID) + ' ''' + Q.Values[0] + '''');
  Result := Q.Values[0] <> '';
end;

procedure QueryCancel(Sender: TWizardPage; var ACancel, AConfirm: Boolean);
begin
  Log('cancel ' + IntToStr(Sender.ID) + ' ' + BoolToStr(ACancel) + BoolToStr(AConfirm));
  ACancel := False;
  AConfirm := False;
end;

function AlwaysSkip(Sender: TWizardPage): Boolean;
begin
  Result := True;
end;

procedure Main;
var
  S: TWizardPage;
begin
  Q := CreateInputQueryPage(wpWelcome, 'Name', 'Your name', '');
  Q.Add('Name:', False);
  Q.OnActivate := @QueryActivate;
  Q.OnNextButtonClick := @QueryNext;
  Q.OnCancelButtonClick := @QueryCancel;
  S := CreateCustomPage(Q.ID, 'Skipped', 'never shown');
  S.OnShouldSkipPage := @AlwaysSkip;
end;
begin end.
