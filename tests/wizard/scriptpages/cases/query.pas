// A query page: a password row with a prompt, a row without one; values
// written and read back; an index out of range is the script's error.
procedure Main;
var
  P: TInputQueryWizardPage;
begin
  P := CreateInputQueryPage(wpWelcome, 'Query caption', 'Query description', 'Fill in both fields.');
  Log(IntToStr(P.ID) + ' ' + P.Caption + ' / ' + P.Description);  // expect: 100 Query caption / Query description
  Log(P.SubCaptionLabel.Caption);                  // expect: Fill in both fields.
  Log(IntToStr(P.Add('&Password:', True)));        // expect: 0
  Log(IntToStr(P.Add('', False)));                 // expect: 1
  Log(BoolToStr(P.PromptLabels[1] = nil));         // expect: True
  Log(P.PromptLabels[0].Caption);                  // expect: &Password:
  Log(BoolToStr(P.Edits[0].Password) + ' ' + BoolToStr(P.Edits[1].Password));  // expect: True False
  P.Values[0] := 'secret';
  P.Values[1] := 'typed by the script';
  Log(P.Values[0] + '|' + P.Edits[1].Text);        // expect: secret|typed by the script
  Log(IntToStr(P.Edits[0].Top - P.PromptLabels[0].Top - P.PromptLabels[0].Height + ScaleY(14) - ScaleY(16)));  // expect: 0
  Log(BoolToStr(PageFromID(100) = P));             // expect: True
  Log(P.Values[2]);
end;
begin end.
// expect runtime error: List index out of bounds (2)
