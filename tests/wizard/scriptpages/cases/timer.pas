// A timer whose handler is assigned last (after its interval, enabled from
// the start): it runs, and its handler ends the form's ShowModal. A second
// timer, started the other way round, ends the form later if the first one
// never ran.
var
  F: TSetupForm;

procedure Tick(Sender: TObject);
begin
  Log('tick');
  TTimer(Sender).Enabled := False;
  F.ModalResult := 3;
end;

procedure Fallback(Sender: TObject);
begin
  TTimer(Sender).Enabled := False;
  F.ModalResult := 9;
end;

procedure Main;
var
  T, Late: TTimer;
begin
  F := CreateCustomForm;
  T := TTimer.Create(F);
  T.Interval := 50;
  T.OnTimer := @Tick;
  Late := TTimer.Create(F);
  Late.Enabled := False;
  Late.Interval := 3000;
  Late.OnTimer := @Fallback;
  Late.Enabled := True;
  Log(IntToStr(F.ShowModal));                      // expect: tick
  F.Free;
end;
begin end.
// expect: 3
