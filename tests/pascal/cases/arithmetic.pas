// Integer widths wrap, div/mod truncate toward zero, shifts, Int64, Cardinal, Double.
const
  Big = $7FFFFFFF;
  Neg = -7;
  Sum = 2 + 3 * 4;
procedure Main;
var
  I: Integer; L: Int64; C: Cardinal; B: Byte; W: Word; D: Double;
begin
  Log(IntToStr(Sum));               // expect: 14
  Log(IntToStr(Neg div 2));         // expect: -3
  Log(IntToStr(Neg mod 2));         // expect: -1
  I := Big;
  I := I + 1;
  Log(IntToStr(I));                 // expect: -2147483648
  L := Big;
  L := L + 1;
  Log(IntToStr(L));                 // expect: 2147483648
  C := 0;
  C := C - 1;
  Log(IntToStr(C));                 // expect: 4294967295
  B := 250;
  B := B + 10;
  Log(IntToStr(B));                 // expect: 4
  W := 65535;
  Inc(W);
  Log(IntToStr(W));                 // expect: 0
  Log(IntToStr(1 shl 10));          // expect: 1024
  Log(IntToStr((-16) shr 28) + IntToStr(-16 shr 2));        // expect: 15-4
  Log(IntToStr($FF and $0F or $100)); // expect: 271
  Log(IntToStr(5 xor 3));           // expect: 6
  Log(IntToStr(not 0));             // expect: -1
  D := 7 / 2;
  Log(FloatToStr(D));               // expect: 3.5
  D := D * 2 + 1;
  Log(FloatToStr(D));               // expect: 8
  Log(IntToStr(Round(2.5)) + ' ' + IntToStr(Trunc(-2.7)));  // expect: 2 -2
  Log(IntToStr(Abs(-5)) + ' ' + FloatToStr(Abs(-1.5)));     // expect: 5 1.5
  L := 1;
  for I := 1 to 62 do L := L * 2;
  Log(IntToStr(L));                 // expect: 4611686018427387904
  Log(IntToHex(255, 4) + ' ' + IntToHex(-1, 8)); // expect: 00FF FFFFFFFF
end;
begin
end.
