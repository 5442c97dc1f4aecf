// A control freed by its owner: the script's reference then raises an error
// instead of reaching freed memory.
procedure Main;
var
  Owner: TNewStaticText;
  Child: TNewStaticText;
begin
  Owner := TNewStaticText.Create(WizardForm);
  Child := TNewStaticText.Create(Owner);
  Child.Caption := 'child';
  Log(Child.Caption);                              // expect: child
  Owner.Free;
  Log(Child.Caption);
end;
begin end.
// expect runtime error: Access to a freed object
