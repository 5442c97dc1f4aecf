// mode: setup
// In Setup before the wizard exists: the wizard's values raise message 54, and
// so do the uninstaller's own functions.
procedure Main;
begin
  Log(BoolToStr(WizardSilent));                                  // expect: True
  try
    Log(WizardDirValue);
  except
    Log(GetExceptionMessage);                                    // expect: Internal error: An attempt was made to access WizardForm before it has been created
  end;
  try
    MainForm;
  except
    Log(GetExceptionMessage);                                    // expect: Internal error: An attempt was made to access MainForm before it has been created
  end;
  Log(BoolToStr(UninstallSilent));
end;
begin end.
// expect runtime error: Internal error: Cannot call "UNINSTALLSILENT" function during Setup
