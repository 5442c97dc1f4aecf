// Version tests against Windows XP SP2 (5.1.2600, NT platform).
procedure Main;
begin
  Log(IntToStr(InstallOnThisVersion('4.1,5.0', '0,0')));      // expect: 0
  Log(IntToStr(InstallOnThisVersion('4.1,0', '0,0')));        // expect: 1
  Log(IntToStr(InstallOnThisVersion('0,6.0', '0,0')));        // expect: 2
  Log(IntToStr(InstallOnThisVersion('0,5.0', '0,5.01')));     // expect: 3
  Log(IntToStr(InstallOnThisVersion('0,5.01sp2', '0,0')));    // expect: 0
  Log(IntToStr(InstallOnThisVersion('0,5.01sp3', '0,0')));    // expect: 2
  Log(IntToStr(InstallOnThisVersion('5.1sp2,5.0', '0,0')));   // expect: 4
  Log(IntToStr(InstallOnThisVersion('4.1,5.', '0,0')));       // expect: 4
  Log(GetWindowsVersionString);                                // expect: 5.01.2600
  Log(IntToHex(GetWindowsVersion, 8));                         // expect: 05010A28
  Log(BoolToStr(UsingWinNT));                                  // expect: True
end;
begin end.
