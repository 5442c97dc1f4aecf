{ The wizard walk's script: CurPageChanged remembers that the welcome page
  showed, ShouldSkipPage then skips the options page, NextButtonClick keeps
  the ready page once, and the ready memo is the script's own. }
var
  WelcomeSeen: Boolean;
  ReadyTries: Integer;

function InitializeSetup(): Boolean;
begin
  Result := True;
end;

procedure CurPageChanged(CurPageID: Integer);
begin
  if CurPageID = 1 then WelcomeSeen := True;
end;

function ShouldSkipPage(PageID: Integer): Boolean;
begin
  Result := (PageID = 6) and WelcomeSeen;
end;

function NextButtonClick(CurPageID: Integer): Boolean;
begin
  Result := True;
  if CurPageID = 10 then
  begin
    ReadyTries := ReadyTries + 1;
    Result := ReadyTries > 1;
  end;
end;

function UpdateReadyMemo(Space, NewLine, MemoUserInfoInfo, MemoDirInfo, MemoTypeInfo, MemoComponentsInfo,
  MemoGroupInfo, MemoTasksInfo: String): String;
begin
  Result := 'Script memo: ' + IntToStr(Length(Space));
end;

{ Cancel on the ready page is refused by the script, without a question. }
procedure CancelButtonClick(CurPageID: Integer; var Cancel, Confirm: Boolean);
begin
  if CurPageID = 10 then
  begin
    Confirm := False;
    Cancel := False;
    Log('CancelButtonClick kept the ready page');
  end;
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
