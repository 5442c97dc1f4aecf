// Constructors and Free: the runtime's TStringList, an engine class whose
// constructor takes an owner, and references that die with their object.
procedure Main;
var L, M: TStringList; S: TStrings; Owner, Child, Other: TTestItem; I: Integer;
begin
  L := TStringList.Create;
  L.Add('beta');
  L.Add('alpha');
  L.Insert(0, 'gamma');
  Log(IntToStr(L.Count) + ' ' + L[0] + ' ' + L.Strings[2]);  // expect: 3 gamma alpha
  L.Sorted := True;
  Log(L.CommaText);                                          // expect: alpha,beta,gamma
  if L.Find('beta', I) then Log('found at ' + IntToStr(I));  // expect: found at 1
  Log(IntToStr(L.IndexOf('GAMMA')));                         // expect: 2
  S := L;
  M := TStringList.Create;
  M.Text := 'one' + #13#10 + 'two=2' + #10 + '"quoted, item"';
  Log(M.CommaText + ' ' + M.Values['two'] + ' ' + M.Names[1]); // expect: one,two=2,"""quoted, item""" 2 two
  M.CommaText := 'a, "b c",d';
  Log(IntToStr(M.Count) + ':' + M[1]);                       // expect: 3:b c
  M.AddStrings(S);
  M.Delete(0);
  Log(M.CommaText + ' ' + M.ClassName);                      // expect: "b c",d,alpha,beta,gamma TStringList
  M.Free;
  L.Free;

  Owner := TTestItem.Create(nil);
  Child := TTestItem.Create(Owner);
  Other := TTestItem.Create(nil);
  Child.Name := 'child';
  Log(Child.Name + ' ' + IntToStr(Owner.ChildCount));     // expect: child 1
  Owner.Free;  // frees the child too
  Other.Free;
  Other.Free;
end;
// expect runtime error: Access to a freed object
// expect error line: 34
