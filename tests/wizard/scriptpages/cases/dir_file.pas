// Directory and file pages: the trailing-backslash rule of the directory
// values (a root keeps its backslash) and file values kept as written.
procedure Main;
var
  D: TInputDirWizardPage;
  F: TInputFileWizardPage;
begin
  D := CreateInputDirPage(wpWelcome, 'Folders', 'Where?', 'Two folders.', False, 'New Folder');
  Log(IntToStr(D.Add('&Data folder:')) + IntToStr(D.Add('')));  // expect: 01
  D.Values[0] := 'C:\Orvo Data\';
  Log(D.Values[0]);                                // expect: C:\Orvo Data
  D.Values[1] := 'C:\';
  Log(D.Edits[1].Text);                            // expect: C:\
  D.Values[1] := 'C:\a\..\b';
  Log(D.Values[1]);                                // expect: C:\b
  Log(D.Buttons[1].Caption);                       // expect: Browse...
  F := CreateInputFilePage(D.ID, 'Files', 'Which?', 'One file.');
  Log(IntToStr(F.Add('&Config file:', 'Text files|*.txt', '.txt')));  // expect: 0
  F.Values[0] := 'C:\conf\x.txt\';
  Log(F.Values[0] + ' ' + IntToStr(F.ID));         // expect: C:\conf\x.txt\ 101
end;
begin end.
