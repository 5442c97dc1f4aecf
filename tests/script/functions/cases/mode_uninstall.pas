// mode: uninstall
// In the uninstaller: Setup-only functions and the wizard raise message 54.
procedure Main;
begin
  Log(BoolToStr(IsUninstaller) + BoolToStr(UninstallSilent));   // expect: TrueTrue
  try
    ExtractTemporaryFile('x.txt');
  except
    Log(GetExceptionMessage);                                    // expect: Internal error: Cannot call "EXTRACTTEMPORARYFILE" function during Uninstall
  end;
  try
    WizardForm;
  except
    Log(GetExceptionMessage);                                    // expect: Internal error: An attempt was made to access WizardForm before it has been created
  end;
  Log(WizardDirValue);
end;
begin end.
// expect runtime error: Internal error: Cannot call "WIZARDDIRVALUE" function during Uninstall
