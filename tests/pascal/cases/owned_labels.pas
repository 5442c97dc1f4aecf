// A class created by its ancestor's constructor with an owner, as
// TNewStaticText.Create(WizardForm) is; Free of the owner frees it.
procedure Main;
var Form: TTestItem; L: TTestLabel; Any: TTestItem;
begin
  Form := TTestItem.Create(nil);
  L := TTestLabel.Create(Form);
  L.Caption := 'caption';
  L.Name := 'label';
  Any := L;
  Log(L.ClassName + ' ' + L.Caption + ' ' + Any.Name + ' ' + IntToStr(Form.ChildCount)); // expect: TTestLabel caption label 1
  if Any is TTestLabel then Log('is a label');  // expect: is a label
  L.Free;
  Log(IntToStr(Form.ChildCount));               // expect: 0
  Form.Free;
  Form.Free;
end;
// expect runtime error: Access to a freed object
// expect error line: 16
