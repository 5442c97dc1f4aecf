// On Next a directory page checks every edit with the directory page's name
// rules first: an invalid name keeps the page and its OnNextButtonClick is
// not called. The test walks the wizard.
var
  D: TInputDirWizardPage;

function DirNext(Sender: TWizardPage): Boolean;
begin
  Log('page event with ' + D.Values[0]);
  Result := True;
end;

procedure Main;
begin
  D := CreateInputDirPage(wpWelcome, 'Folder', 'Where', '', False, '');
  D.Add('');
  D.Values[0] := 'C:\bad|name';
  D.OnNextButtonClick := @DirNext;
end;
begin end.
