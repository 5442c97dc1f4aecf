// A bitmap image's picture as the script's TBitmap: sized from the script,
// saved, loaded into another image, assigned between images and emptied;
// the images show what the script did (checked again by the test).
procedure Main;
var
  P: TWizardPage;
  A, B, C: TBitmapImage;
  Bmp: TBitmap;
  F: String;
begin
  P := CreateCustomPage(wpWelcome, 'Pictures', '');
  A := TBitmapImage.Create(P);
  A.Parent := P.Surface;
  B := TBitmapImage.Create(P);
  B.Parent := P.Surface;
  C := TBitmapImage.Create(P);
  C.Parent := P.Surface;
  C.Name := 'Copied';
  Log(BoolToStr(A.Bitmap.Empty));  // expect: True
  A.Bitmap.Width := 30;
  A.Bitmap.Height := 20;
  Log(IntToStr(A.Bitmap.Width) + 'x' + IntToStr(A.Bitmap.Height) + ' ' + BoolToStr(A.Bitmap.Empty));  // expect: 30x20 False
  F := ExpandConstant('{tmp}\picture.bmp');
  A.Bitmap.SaveToFile(F);
  Bmp := B.Bitmap;
  Bmp.LoadFromFile(F);
  Log(IntToStr(B.Bitmap.Width) + 'x' + IntToStr(B.Bitmap.Height));  // expect: 30x20
  C.Bitmap := B.Bitmap;
  B.Bitmap := nil;
  Log(BoolToStr(B.Bitmap.Empty) + ' ' + IntToStr(C.Bitmap.Width));  // expect: True 30
  C.Bitmap.Width := 7;
  Log(IntToStr(C.Bitmap.Width) + 'x' + IntToStr(C.Bitmap.Height));  // expect: 7x20
  // the engine's own pictures are there too
  Log(BoolToStr(WizardForm.WizardSmallBitmapImage.Bitmap.Width > 0));  // expect: True
  // a damaged picture is refused and the image keeps its own
  SaveStringToFile(F, 'BM not a picture at all, only some text', False);
  C.Bitmap.LoadFromFile(F);
end;
begin end.
// expect runtime error: Bitmap image is not valid
