// Key and mouse events of a standard control, set by the script; the test
// then hands the edit key and mouse messages (Shift held for the first key)
// and reads what the handlers logged. The handlers change what the edit
// gets: 'a' becomes 'b', and the Delete key is swallowed.
procedure KeyDown(Sender: TObject; var Key: Word; Shift: TShiftState);
begin
  Log('down ' + TComponent(Sender).Name + ' ' + IntToStr(Key) + ' ' + BoolToStr(ssShift in Shift) + ' ' +
    BoolToStr(ssCtrl in Shift));
  if Key = 46 then Key := 0;
end;

procedure KeyPress(Sender: TObject; var Key: Char);
begin
  Log('press ' + Key);
  if Key = 'a' then Key := 'b';
end;

procedure MouseDown(Sender: TObject; Button: TMouseButton; Shift: TShiftState; X, Y: Integer);
begin
  Log('mouse ' + IntToStr(Ord(Button)) + ' ' + BoolToStr(ssShift in Shift) + ' ' + IntToStr(X) + ',' + IntToStr(Y));
end;

procedure Main;
var
  P: TWizardPage;
  E: TEdit;
begin
  P := CreateCustomPage(wpWelcome, 'Keys', '');
  E := TEdit.Create(P);
  E.Parent := P.Surface;
  E.Name := 'KeyEdit';
  E.OnKeyDown := @KeyDown;
  E.OnKeyPress := @KeyPress;
  E.OnMouseDown := @MouseDown;
  Log('handlers set');  // expect: handlers set
end;
begin end.
