// Path helpers: backslashes, the parts of a name, relative paths.
procedure Main;
begin
  Log(AddBackslash('C:\a') + '|' + AddBackslash('C:\a\') + '|' + AddBackslash(''));  // expect: C:\a\|C:\a\|
  Log(RemoveBackslash('C:\a\\') + '|' + RemoveBackslash('C:\'));        // expect: C:\a|C:
  Log(RemoveBackslashUnlessRoot('C:\a\') + '|' + RemoveBackslashUnlessRoot('C:\') + '|' + RemoveBackslashUnlessRoot('\'));  // expect: C:\a|C:\|\
  Log(ExtractFileDir('C:\a\b.txt') + '|' + ExtractFileDir('C:\b.txt'));   // expect: C:\a|C:\
  Log(ExtractFilePath('C:\a\b.txt') + '|' + ExtractFileName('C:\a\b.txt'));  // expect: C:\a\|b.txt
  Log(ExtractFileExt('C:\a.d\b') + '|' + ExtractFileExt('b.tar.gz'));    // expect: |.gz
  Log(ExtractFileDrive('C:\a') + '|' + ExtractFileDrive('\\srv\share\x') + '|' + ExtractFileDrive('a\b'));  // expect: C:|\\srv\share|
  Log(ChangeFileExt('C:\a\b.txt', '.log') + '|' + ChangeFileExt('b', '.ini'));  // expect: C:\a\b.log|b.ini
  Log(ExtractRelativePath('C:\a\b\x.txt', 'C:\a\c\d\y.txt'));            // expect: ..\c\d\y.txt
  Log(ExtractRelativePath('C:\A\x.txt', 'c:\a\y.txt'));                  // expect: y.txt
  Log(ExtractRelativePath('C:\a\x.txt', 'D:\a\y.txt'));                  // expect: D:\a\y.txt
  Log(ExtractRelativePath('C:\a\b\c\x.txt', 'C:\y.txt'));                // expect: ..\..\..\y.txt
end;
begin end.
