// A custom form with controls: created, filled and freed by the script.
procedure Main;
var
  F: TSetupForm;
  B: TButton;
  E: TEdit;
begin
  F := CreateCustomForm;
  F.ClientWidth := ScaleX(200);
  F.ClientHeight := ScaleY(100);
  F.Caption := 'Custom';
  B := TButton.Create(F);
  B.Parent := F;
  B.Caption := 'OK';
  B.ModalResult := 1;  // mrOk
  E := TEdit.Create(F);
  E.Parent := F;
  E.Text := 'in the form';
  Log(F.Caption + ' ' + B.Caption + ' ' + E.Text + ' ' + IntToStr(B.ModalResult));  // expect: Custom OK in the form 1
  Log(IntToStr(F.ClientWidth - ScaleX(200)));      // expect: 0
  F.Free;
  Log(B.Caption);
end;
begin end.
// expect runtime error: Access to a freed object
