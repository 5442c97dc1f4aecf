// Typed constant arrays (one and more dimensions), multi-dimensional arrays,
// and static arrays passed to open-array parameters.
const
  Names: array[0..2] of String = ('zero', 'one', 'two');
  Primes: array[1..4] of Integer = (2, 3, 5, 7);
  Grid: array[0..1, 0..2] of Integer = ((1, 2, 3), (4, 5, 6));

function Sum(const A: array of Integer): Integer;
var I: Integer;
begin
  Result := 0;
  for I := 0 to High(A) do Result := Result + A[I];
end;

function Join(A: array of String): String;
var I: Integer;
begin
  Result := IntToStr(Length(A)) + ':';
  for I := Low(A) to High(A) do Result := Result + A[I];
end;

procedure Main;
var M: array[1..3, 1..3] of Integer; I, J: Integer; Row: array[0..2] of Integer;
begin
  Log(Names[1] + ' ' + Names[2]);                       // expect: one two
  Log(IntToStr(Primes[1] * Primes[4]));                 // expect: 14
  Log(IntToStr(Grid[1, 2]) + IntToStr(Grid[0][1]));     // expect: 62
  for I := 1 to 3 do
    for J := 1 to 3 do
      M[I, J] := I * 10 + J;
  Log(IntToStr(M[2, 3]) + ' ' + IntToStr(M[3][1]));     // expect: 23 31
  Log(IntToStr(Sum(Primes)));                           // expect: 17
  Row := Grid[1];
  Row[0] := 40;
  Log(IntToStr(Sum(Row)) + ' ' + IntToStr(Grid[1, 0])); // expect: 51 4
  Log(Join(Names));                                     // expect: 3:zeroonetwo
  Log(IntToStr(Low(Primes)) + '..' + IntToStr(High(Primes))); // expect: 1..4
end;
