// Static and dynamic arrays, records with value semantics, nested aggregates, with.
type
  TPoint = record
    X, Y: Integer;
    Name: String;
  end;
  TLine = record
    A, B: TPoint;
    Tags: array[1..3] of String;
  end;
  TInts = array of Integer;

procedure Grow(var P: TPoint; D: Integer);
begin
  P.X := P.X + D;
  P.Y := P.Y + D;
end;

function Sum(const V: TInts): Integer;
var I: Integer;
begin
  Result := 0;
  for I := 0 to High(V) do Result := Result + V[I];
end;

function MakePoint(X, Y: Integer): TPoint;
begin
  Result.X := X;
  Result.Y := Y;
  Result.Name := 'p';
end;

procedure Main;
var
  P, Q: TPoint; L: TLine; S: array[2..4] of Integer; D, E: TInts; I: Integer;
  Names: TArrayOfString; M: array of TPoint;
begin
  P.X := 1; P.Y := 2; P.Name := 'a';
  Q := P;
  Q.X := 10;
  Log(IntToStr(P.X) + ' ' + IntToStr(Q.X) + ' ' + Q.Name); // expect: 1 10 a
  Grow(P, 5);
  Log(IntToStr(P.X) + ',' + IntToStr(P.Y));                // expect: 6,7
  L.A := P;
  L.B.X := 3;
  L.Tags[2] := 'mid';
  P.X := 0;
  Log(IntToStr(L.A.X) + IntToStr(L.B.X) + L.Tags[2]);      // expect: 63mid
  for I := Low(S) to High(S) do S[I] := I * I;
  Log(IntToStr(S[2] + S[4]) + ' ' + IntToStr(Length(S)));  // expect: 20 3
  SetLength(D, 4);
  for I := 0 to 3 do D[I] := I + 1;
  E := D;          // dynamic arrays are shared
  E[0] := 100;
  Log(IntToStr(Sum(D)) + ' ' + IntToStr(GetArrayLength(D))); // expect: 109 4
  SetLength(D, 2);
  Log(IntToStr(Length(D)) + ' ' + IntToStr(High(D)));       // expect: 2 1
  SetArrayLength(Names, 2);
  Names[0] := 'x'; Names[1] := 'y';
  Log(Names[0] + Names[1]);                                 // expect: xy
  Q := MakePoint(4, 5);
  Log(IntToStr(Q.X * Q.Y) + Q.Name);                        // expect: 20p
  SetLength(M, 2);
  M[1].X := 9;
  M[1].Name := 'm';
  with M[1] do begin
    Y := X + 1;
    Name := Name + '!';
  end;
  Log(IntToStr(M[1].Y) + M[1].Name + IntToStr(M[0].X));     // expect: 10m!0
  D := nil;
  Log(IntToStr(Length(D)));                                 // expect: 0
end;
begin
end.
