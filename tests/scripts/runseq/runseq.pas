{ The run sequence test's script. RunMode names what the package does:
  'plain' nothing special, 'step1' and 'step3' refuse CurStepChanged at that
  step, 'custom' answers GetCustomSetupExitCode with 42. The build replaces
  the mode text. }
function RunMode(): String;
begin
  Result := 'plain';
end;

function InitializeSetup(): Boolean;
begin
  Result := True;
end;

procedure KillVexil;
begin
end;

procedure CurStepChanged(CurStep: Integer);
begin
  if (RunMode = 'step1') and (CurStep = 1) then RaiseException('Step one is refused');
  if (RunMode = 'step3') and (CurStep = 3) then RaiseException('Step three is refused');
end;

function GetCustomSetupExitCode(): Integer;
begin
  Result := 0;
  if RunMode = 'custom' then Result := 42;
end;

function GetDetailedVersion(): String;
begin
  Result := '1.0.0.1';
end;

function ReturnInstallerLanguage: String;
begin
  Result := 'en';
end;

function IsFirstInstall: Boolean;
begin
  Result := True;
end;

procedure SetEULALang(Value: String);
begin
end;
