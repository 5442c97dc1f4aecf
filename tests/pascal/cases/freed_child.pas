// A reference to an object its owner freed is a runtime error, never a use of freed memory.
procedure Main;
var Owner, Child: TTestItem;
begin
  Owner := TTestItem.Create(nil);
  Child := TTestItem.Create(Owner);
  Child.Name := 'child';
  Owner.Free;
  Log('owner freed');  // expect: owner freed
  Log(Child.Name);
end;
// expect runtime error: Access to a freed object
// expect error line: 10
