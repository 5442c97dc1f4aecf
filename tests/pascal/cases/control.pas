// if, case (ordinals, ranges, strings), while, repeat, for to/downto, break, continue, exit.
function Classify(N: Integer): String;
begin
  case N of
    0: Result := 'zero';
    1, 2, 3: Result := 'small';
    4..9: Result := 'digit';
  else
    Result := 'big';
  end;
end;

function Kind(S: String): Integer;
begin
  case S of
    'apple', 'pear': Result := 1;
    'carrot': Result := 2;
  else
    Result := 0;
  end;
end;

function FirstOver(Limit: Integer): Integer;
var I: Integer;
begin
  for I := 1 to 100 do
    if I * I > Limit then begin
      Result := I;
      Exit;
    end;
  Result := -1;
end;

procedure Main;
var I, N: Integer; S: String;
begin
  Log(Classify(0) + Classify(2) + Classify(7) + Classify(12)); // expect: zerosmalldigitbig
  Log(IntToStr(Kind('pear')) + IntToStr(Kind('carrot')) + IntToStr(Kind('x'))); // expect: 120
  S := '';
  for I := 5 downto 1 do S := S + IntToStr(I);
  Log(S);                                     // expect: 54321
  S := '';
  for I := 1 to 10 do begin
    if I mod 2 = 0 then Continue;
    if I > 7 then Break;
    S := S + IntToStr(I);
  end;
  Log(S);                                     // expect: 1357
  N := 0;
  while N < 100 do N := N * 2 + 1;
  Log(IntToStr(N));                           // expect: 127
  N := 10;
  repeat
    Dec(N, 3);
  until N < 0;
  Log(IntToStr(N));                           // expect: -2
  for I := 3 to 1 do Log('never');
  Log(IntToStr(FirstOver(50)));               // expect: 8
  N := 0;
  if not (1 > 2) and (True or (1 div N = 0)) then Log('short-circuit'); // expect: short-circuit
  N := 0;
  for I := 1 to 3 do
    while True do begin
      Inc(N);
      if N mod 4 = 0 then Break;
    end;
  Log(IntToStr(N));                           // expect: 12
end;
begin
end.
