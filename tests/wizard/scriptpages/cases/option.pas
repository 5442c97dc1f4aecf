// Option pages: exclusive choices (SelectedValueIndex) and a list box of
// check boxes (Values, AddEx levels; a checked child checks its parent, as
// the check list's rules say).
procedure Main;
var
  P, Q: TInputOptionWizardPage;
begin
  P := CreateInputOptionPage(wpWelcome, 'Options', 'Pick one', 'Which one?', True, False);
  Log(IntToStr(P.SelectedValueIndex));             // expect: -1
  Log(IntToStr(P.Add('First')) + IntToStr(P.Add('Second')) + IntToStr(P.Add('Third')));  // expect: 012
  P.SelectedValueIndex := 1;
  Log(IntToStr(P.SelectedValueIndex) + ' ' + BoolToStr(P.Values[0]) + BoolToStr(P.Values[1]));  // expect: 1 FalseTrue
  P.SelectedValueIndex := 2;
  Log(IntToStr(P.SelectedValueIndex) + ' ' + BoolToStr(P.Values[1]) + BoolToStr(P.Values[2]));  // expect: 2 FalseTrue
  Log(IntToStr(P.CheckListBox.ItemCount));         // expect: 3
  Q := CreateInputOptionPage(P.ID, 'Checks', 'Pick any', 'Which ones?', False, True);
  Log(IntToStr(Q.ID));                             // expect: 101
  Q.Add('Alpha');
  Log(IntToStr(Q.AddEx('Beta', 1, False)));        // expect: 1
  Q.Values[1] := True;
  Log(BoolToStr(Q.Values[0]) + BoolToStr(Q.Values[1]) + ' ' + IntToStr(Q.CheckListBox.ItemLevel[1]));  // expect: TrueTrue 1
  Log(IntToStr(Q.CheckListBox.Top + Q.CheckListBox.Height - ScaleY(229)));  // expect: 0
end;
begin end.
