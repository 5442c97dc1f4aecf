// mode: wizard
// With the wizard: its choices as the host reports them, without trailing backslash.
procedure Main;
begin
  Log(WizardDirValue + '|' + WizardGroupValue + '|' + BoolToStr(WizardNoIcons));  // expect: C:\Program Files\Test|Test Group|True
  Log(WizardSetupType(False) + '|' + WizardSetupType(True));    // expect: full|Full installation
  Log(WizardSelectedComponents(False) + '|' + WizardSelectedTasks(True));  // expect: main,help|Desktop icon
  Log(BoolToStr(IsComponentSelected('main')) + BoolToStr(IsTaskSelected('other')));  // expect: TrueFalse
  WizardForm;
end;
begin end.
// expect runtime error: "WIZARDFORM" is not available in this build: the script wizard pages and forms are not registered yet
