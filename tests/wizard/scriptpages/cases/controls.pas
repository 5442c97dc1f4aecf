// The wizard's members and the engine controls' own members: notebook pages,
// item objects stored by the script, AdjustLabelHeight and IncTopDecHeight.
procedure Main;
var
  P: TWizardPage;
  L: TNewStaticText;
  C: TNewCheckListBox;
  Top, Height, Growth: Integer;
begin
  P := CreateCustomPage(wpWelcome, 'Controls', '');
  Log(BoolToStr(WizardForm.InnerNotebook.Pages[0] <> nil) + ' ' + BoolToStr(WizardForm.NextButton <> nil));  // expect: True True
  Log(BoolToStr(WizardForm.LicenseLabel1 = nil));   // expect: True
  C := TNewCheckListBox.Create(P);
  C.Parent := P.Surface;
  C.AddCheckBox('One', '', 0, False, True, False, False, nil);
  C.AddCheckBox('Two', '', 0, False, True, False, False, nil);
  C.ItemObject[1] := P;
  Log(BoolToStr(C.ItemObject[0] = nil) + ' ' + BoolToStr(C.ItemObject[1] = P));  // expect: True True
  L := TNewStaticText.Create(P);
  L.Parent := P.Surface;
  L.AutoSize := False;
  L.WordWrap := True;
  L.Width := ScaleX(40);
  L.Height := ScaleY(14);
  L.Caption := 'A caption long enough to wrap over several lines of this narrow label';
  Growth := WizardForm.AdjustLabelHeight(L);
  Log(BoolToStr(Growth > 0) + ' ' + IntToStr(L.Height - ScaleY(14) - Growth));  // expect: True 0
  Top := C.Top;
  Height := C.Height;
  WizardForm.IncTopDecHeight(C, 7);
  Log(IntToStr(C.Top - Top) + ' ' + IntToStr(Height - C.Height));  // expect: 7 7
end;
begin end.
