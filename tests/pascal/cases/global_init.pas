// Global variables with initial values: ordinals, Char, Boolean, Double, strings, enumerations.
type TColor = (Red, Green, Blue);
const Base = 40;
var
  Count: Integer = Base + 2;
  Big: Int64 = 5000000000;
  Small: Byte = 200;
  Ratio: Double = 3;
  Name: String = 'orvo';
  Letter: Char = 'Z';
  Flag: Boolean = True;
  Color: TColor = Blue;
  Plain: Integer;

procedure Main;
begin
  Log(IntToStr(Count) + ' ' + IntToStr(Big) + ' ' + IntToStr(Small));  // expect: 42 5000000000 200
  Log(FloatToStr(Ratio * 1.5) + ' ' + Name + Letter);                   // expect: 4.5 orvoZ
  if Flag and (Color = Blue) and (Ord(Color) = 2) then Log('flag blue'); // expect: flag blue
  Log(IntToStr(Plain));                                                 // expect: 0
  // initialised globals are ordinary variables
  Count := Count + 1;
  Name := Name + '!';
  Log(IntToStr(Count) + Name);                                          // expect: 43orvo!
end;

begin
end.
