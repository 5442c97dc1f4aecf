// Files and folders in the case's temporary folder: whole-file reads and
// writes, sizes, copies, renames, the find functions, MD5, DelTree.
procedure Main;
var T, S, N: String; L: TArrayOfString; Size: Integer; R: TFindRec; Count: Integer;
begin
  T := ExpandConstant('{tmp}');
  Log(BoolToStr(SaveStringToFile(T + '\a.txt', 'one', False)));          // expect: True
  SaveStringToFile(T + '\a.txt', #13#10 + 'two', True);
  Log(BoolToStr(LoadStringFromFile(T + '\a.txt', S)) + ' ' + IntToStr(Length(S)));  // expect: True 8
  LoadStringsFromFile(T + '\a.txt', L);
  Log(IntToStr(GetArrayLength(L)) + ' ' + L[0] + ' ' + L[1]);           // expect: 2 one two
  SetArrayLength(L, 3);
  L[0] := 'x'; L[1] := ''; L[2] := 'z';
  SaveStringsToFile(T + '\b.txt', L, False);
  FileSize(T + '\b.txt', Size);
  Log(IntToStr(Size));                                                   // expect: 8
  Log(BoolToStr(LoadStringFromFile(T + '\missing.txt', S)) + BoolToStr(FileSize(T + '\missing.txt', Size)));  // expect: FalseFalse
  Log(BoolToStr(SaveStringToFile(T + '\no\such\dir\c.txt', 'x', False)));  // expect: False
  Log(BoolToStr(FileExists(T + '\a.txt')) + BoolToStr(DirExists(T + '\a.txt')) + BoolToStr(FileOrDirExists(T)) + BoolToStr(DirExists(T)));  // expect: TrueFalseTrueTrue
  Log(BoolToStr(FileCopy(T + '\a.txt', T + '\c.txt', True)) + BoolToStr(FileCopy(T + '\a.txt', T + '\c.txt', True)) + BoolToStr(FileCopy(T + '\a.txt', T + '\c.txt', False)));  // expect: TrueFalseTrue
  SaveStringToFile(T + '\self.exe', 'MZ', False);
  Log(BoolToStr(FileCopy(T + '\self.exe', T + '\copy.exe', False)) + BoolToStr(RenameFile(T + '\self.exe', T + '\x.exe')));  // expect: FalseFalse
  Log(BoolToStr(RenameFile(T + '\c.txt', T + '\d.txt')) + BoolToStr(FileExists(T + '\c.txt')) + BoolToStr(DeleteFile(T + '\d.txt')));  // expect: TrueFalseTrue
  Log(BoolToStr(ForceDirectories(T + '\p\q\r')) + BoolToStr(DirExists(T + '\p\q\r')) + BoolToStr(ForceDirectories(T + '\p\q')));  // expect: TrueTrueTrue
  Log(BoolToStr(CreateDir(T + '\p\q\r')) + BoolToStr(RemoveDir(T + '\p\q\r')) + BoolToStr(CreateDir(T + '\p\q\r')));  // expect: FalseTrueTrue
  Log(GetMD5OfFile(T + '\a.txt'));                                      // expect: 9d12a9835c4f0ba19f28510b3512b73b
  Log(ExtractFileName(FileSearch('a.txt', 'x:\nowhere;' + T)) + '|' + FileSearch('zzz.txt', T));  // expect: a.txt|
  Count := 0;
  if FindFirst(T + '\*.txt', R) then begin
    repeat
      Count := Count + 1;
      if R.Name = 'a.txt' then Log('found a.txt ' + IntToStr(R.SizeLow) + ' ' + IntToStr(R.SizeHigh));  // expect: found a.txt 8 0
    until not FindNext(R);
    FindClose(R);
  end;
  Log(IntToStr(Count) + ' ' + IntToStr(R.FindHandle));                  // expect: 2 0
  Log(BoolToStr(FindFirst(T + '\*.none', R)) + ' ' + IntToStr(R.FindHandle));  // expect: False 0
  R.FindHandle := 12345;
  Log(BoolToStr(FindNext(R)));                                           // expect: False
  N := GenerateUniqueName(T, '.tmp');
  Log(Copy(ExtractFileName(N), 1, 3) + ' ' + IntToStr(Length(ExtractFileName(N))) + ' ' + BoolToStr(FileExists(N)));  // expect: ov- 12 False
  Log(BoolToStr(DelTree(T + '\p', True, True, True)) + BoolToStr(DirExists(T + '\p')));  // expect: TrueFalse
  N := CreateShellLink(T + '\cmd.lnk', 'The shell', GetSystemDir + '\cmd.exe', '/K', T, '', 0, SW_SHOWNORMAL);
  Log(ExtractFileName(N) + ' ' + BoolToStr(FileExists(N)));            // expect: cmd.lnk True
  ExtractTemporaryFile('readme.txt');
  ExtractTemporaryFile('..\evil.txt');
end;
begin end.
// expect: extracted: readme.txt
// expect runtime error: ExtractTemporaryFile: "..\evil.txt" is not a file name
