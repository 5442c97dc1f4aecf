// A custom form shown modally: a timer of the form's own sets its modal
// result, which ends ShowModal with that value.
var
  F: TSetupForm;

procedure Tick(Sender: TObject);
begin
  Log('tick');
  TTimer(Sender).Enabled := False;
  F.ModalResult := 2;
end;

procedure Main;
var
  T: TTimer;
begin
  F := CreateCustomForm;
  F.ClientWidth := ScaleX(120);
  F.ClientHeight := ScaleY(60);
  T := TTimer.Create(F);
  T.Interval := 50;
  T.OnTimer := @Tick;
  T.Enabled := True;
  Log(IntToStr(F.ShowModal));                      // expect: tick
  Log(BoolToStr(F.Visible));
  F.Free;
end;
begin end.
// expect: 2
// expect: False
