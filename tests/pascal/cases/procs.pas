// Forward declarations, recursion, var parameters, procedure values, function-name result.
type
  TIntFn = function(X: Integer): Integer;
  TNotify = procedure(S: String);

function IsEven(N: Integer): Boolean; forward;

function IsOdd(N: Integer): Boolean;
begin
  if N = 0 then Result := False else Result := IsEven(N - 1);
end;

function IsEven(N: Integer): Boolean;
begin
  if N = 0 then Result := True else Result := IsOdd(N - 1);
end;

procedure Swap(var A, B: Integer);
var T: Integer;
begin
  T := A; A := B; B := T;
end;

function Twice(X: Integer): Integer;
begin
  Twice := X * 2;
end;

function Apply(F: TIntFn; X: Integer): Integer;
begin
  Result := F(X);
end;

procedure Say(S: String);
begin
  Log('say ' + S);
end;

procedure Fill(var S: String; var N: Integer);
begin
  S := 'filled';
  Inc(N, 5);
end;

procedure Main;
var A, B: Integer; F: TIntFn; P: TNotify; S: String; Arr: array of Integer;
begin
  if IsEven(10) and IsOdd(7) then Log('mutual');   // expect: mutual
  A := 1; B := 2;
  Swap(A, B);
  Log(IntToStr(A) + IntToStr(B));                  // expect: 21
  F := @Twice;
  Log(IntToStr(Apply(F, 21)) + IntToStr(F(4)));    // expect: 428
  P := @Say;
  P('hi');                                         // expect: say hi
  if Assigned(P) then Log('assigned');             // expect: assigned
  F := nil;
  if not Assigned(F) then Log('nil');              // expect: nil
  SetLength(Arr, 3);
  Arr[1] := 10;
  Swap(Arr[1], A);
  Log(IntToStr(Arr[1]) + ' ' + IntToStr(A));        // expect: 2 10
  Fill(S, A);
  Log(S + IntToStr(A));                            // expect: filled15
end;
begin
end.
