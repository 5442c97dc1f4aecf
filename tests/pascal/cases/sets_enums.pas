// Enumerations, sets of small ordinals, in, set operators, Ord/Succ/Pred/Low/High.
type
  TColor = (Red, Green, Blue, Yellow);
  TColors = set of TColor;
  TDigits = set of 0..9;

function Name(C: TColor): String;
begin
  case C of
    Red: Result := 'red';
    Green: Result := 'green';
  else
    Result := 'other';
  end;
end;

procedure Main;
var
  C: TColor; S, T: TColors; D: TDigits; Ch: Char; N: Integer;
begin
  C := Green;
  Log(Name(C) + IntToStr(Ord(C)) + Name(Succ(C)) + Name(Pred(C)));  // expect: green1otherred
  Log(IntToStr(Ord(Low(TColor))) + IntToStr(Ord(High(TColor))));  // expect: 03
  S := [Red, Blue];
  if Blue in S then Log('blue in');                                   // expect: blue in
  if not (Green in S) then Log('green out');                          // expect: green out
  T := S + [Green] - [Red];
  N := 0;
  for C := Red to Yellow do
    if C in T then N := N + 1;
  Log(IntToStr(N));                                                  // expect: 2
  if (S * T = [Blue]) and ([Blue] <= S) and (S <> T) then Log('set ops'); // expect: set ops
  D := [1, 3..5];
  N := 0;
  for C := Red to Yellow do;
  for N := 0 to 9 do
    if N in D then Ch := Chr(Ord('0') + N);
  Log(Ch);                                                           // expect: 5
  Ch := 'q';
  if Ch in ['a'..'z', '_'] then Log('lower');                        // expect: lower
  S := [];
  if S = [] then Log('empty');                                       // expect: empty
  Include(S, Yellow);
  Include(S, Red);
  Exclude(S, Red);
  if (S = [Yellow]) and not (Red in S) then Log('include/exclude');  // expect: include/exclude
end;
begin
end.
