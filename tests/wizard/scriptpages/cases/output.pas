// Message, memo and progress pages; the progress page's Show and Hide, with
// repeated calls changing nothing.
procedure Main;
var
  M: TOutputMsgWizardPage;
  R: TOutputMsgMemoWizardPage;
  E: TOutputMsgMemoWizardPage;
  P: TOutputProgressWizardPage;
begin
  M := CreateOutputMsgPage(wpWelcome, 'Message', 'Read this', 'A message for the user.');
  Log(M.MsgLabel.Caption);                         // expect: A message for the user.
  R := CreateOutputMsgMemoPage(M.ID, 'Memo', 'Read more', 'Below:', 'Plain memo text');
  Log(R.SubCaptionLabel.Caption + ' ' + IntToStr(R.ID));  // expect: Below: 101
  E := CreateOutputMsgMemoPage(R.ID, 'Memo 2', '', '', '{\rtf1 Rich}');
  Log(BoolToStr(E.SubCaptionLabel = nil) + ' ' + IntToStr(E.RichEditViewer.Top));  // expect: True 0
  P := CreateOutputProgressPage('Working', 'Please wait');
  Log(IntToStr(P.ID) + ' ' + IntToStr(WizardForm.CurPageID));  // expect: 103 1
  P.Hide;
  Log(IntToStr(WizardForm.CurPageID));             // expect: 1
  P.Show;
  Log(IntToStr(WizardForm.CurPageID));             // expect: 103
  P.Show;
  Log(IntToStr(WizardForm.CurPageID));             // expect: 103
  P.SetText('Copying', 'C:\short.txt');
  Log(P.Msg1Label.Caption + ' ' + P.Msg2Label.Caption);  // expect: Copying C:\short.txt
  Log(BoolToStr(P.ProgressBar.Visible));           // expect: False
  P.SetProgress(5, 10);
  Log(BoolToStr(P.ProgressBar.Visible) + ' ' + IntToStr(P.ProgressBar.Position) + '/' + IntToStr(P.ProgressBar.Max));  // expect: True 5/10
  P.SetProgress(5, 0);
  Log(BoolToStr(P.ProgressBar.Visible));           // expect: False
  P.Hide;
  Log(IntToStr(WizardForm.CurPageID));             // expect: 1
  P.Hide;
  Log(IntToStr(WizardForm.CurPageID));             // expect: 1
end;
begin end.
