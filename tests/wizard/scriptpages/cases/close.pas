// A form's close events set by the script: OnCloseQuery refuses the first
// close through its var CanClose, OnClose keeps the form open once through
// its var Action, then lets it hide.
var
  F: TSetupForm;
  Tries: Integer;

procedure QueryClose(Sender: TObject; var CanClose: Boolean);
begin
  Tries := Tries + 1;
  Log('query ' + IntToStr(Tries) + ' ' + BoolToStr(CanClose));
  CanClose := Tries > 1;
end;

procedure Closing(Sender: TObject; var Action: TCloseAction);
begin
  Log('close ' + IntToStr(Ord(Action)));
  if Tries = 2 then Action := caNone;
end;

procedure Main;
begin
  F := CreateCustomForm;
  F.OnCloseQuery := @QueryClose;
  F.OnClose := @Closing;
  F.Show;
  F.Close;                      // expect: query 1 True
  Log(BoolToStr(F.Visible));    // expect: True
  F.Close;                      // expect: query 2 True
                                // expect: close 1
  Log(BoolToStr(F.Visible));    // expect: True
  F.Close;                      // expect: query 3 True
                                // expect: close 1
  Log(BoolToStr(F.Visible));    // expect: False
  F.Free;
end;
begin end.
