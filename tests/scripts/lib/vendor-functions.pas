{ The functions this edition's wizard and uninstaller require of every script; the test
  scripts append them to their own code. }
function GetDetailedVersion(): String;
begin
  Result := '1.0';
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

procedure KillVexil;
begin
end;

procedure DeleteHistory;
begin
end;
