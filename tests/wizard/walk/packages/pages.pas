{ The script pages walked through the visible wizard: one page of each class
  after the welcome page. NextButtonClick logs what the user typed and chose
  on each page; the events of standard controls log their arguments, and the
  name edit's OnKeyPress turns a typed '#' into '-'. The controls are named so
  that the walk can find them. German texts when the wizard runs in German. }
var
  Query: TInputQueryWizardPage;
  Option: TInputOptionWizardPage;
  Dir: TInputDirWizardPage;
  FilePage: TInputFileWizardPage;
  Msg: TOutputMsgWizardPage;
  Memo: TOutputMsgMemoWizardPage;
  Progress: TOutputProgressWizardPage;
  German: Boolean;

function T(const English, Deutsch: String): String;
begin
  if German then Result := Deutsch else Result := English;
end;

function ShiftText(Shift: TShiftState): String;
begin
  Result := '';
  if ssShift in Shift then Result := Result + 'S';
  if ssAlt in Shift then Result := Result + 'A';
  if ssCtrl in Shift then Result := Result + 'C';
  if Result = '' then Result := '-';
end;

function SenderName(Sender: TObject): String;
begin
  Result := TComponent(Sender).Name;
end;

procedure KeyDown(Sender: TObject; var Key: Word; Shift: TShiftState);
begin
  Log('KeyDown ' + SenderName(Sender) + ' ' + IntToStr(Key) + ' ' + ShiftText(Shift));
end;

procedure KeyUp(Sender: TObject; var Key: Word; Shift: TShiftState);
begin
  Log('KeyUp ' + SenderName(Sender) + ' ' + IntToStr(Key) + ' ' + ShiftText(Shift));
end;

procedure KeyPress(Sender: TObject; var Key: Char);
begin
  Log('KeyPress ' + SenderName(Sender) + ' ' + Key);
  if Key = '#' then Key := '-';
end;

procedure EditChange(Sender: TObject);
begin
  Log('Change ' + SenderName(Sender) + ' ' + TEdit(Sender).Text);
end;

procedure MouseDown(Sender: TObject; Button: TMouseButton; Shift: TShiftState; X, Y: Integer);
begin
  Log('MouseDown ' + SenderName(Sender) + ' ' + IntToStr(Ord(Button)) + ' ' + IntToStr(X) + ',' + IntToStr(Y));
end;

procedure MouseUp(Sender: TObject; Button: TMouseButton; Shift: TShiftState; X, Y: Integer);
begin
  Log('MouseUp ' + SenderName(Sender) + ' ' + IntToStr(Ord(Button)) + ' ' + IntToStr(X) + ',' + IntToStr(Y));
end;

procedure MouseMove(Sender: TObject; Shift: TShiftState; X, Y: Integer);
begin
  Log('MouseMove ' + SenderName(Sender) + ' ' + IntToStr(X) + ',' + IntToStr(Y));
end;

procedure Clicked(Sender: TObject);
begin
  Log('Click ' + SenderName(Sender));
end;

procedure DoubleClicked(Sender: TObject);
begin
  Log('DblClick ' + SenderName(Sender));
end;

function InitializeSetup(): Boolean;
begin
  Result := True;
end;

procedure InitializeWizard;
var
  Panel: TPanel;
begin
  German := ActiveLanguage = 'de';
  Query := CreateInputQueryPage(wpWelcome, T('Your account', 'Ihr Konto'), T('Who is installing?', 'Wer installiert?'),
    T('Type your name and a password, then click Next.', 'Geben Sie Ihren Namen und ein Kennwort ein und klicken Sie auf Weiter.'));
  Query.Add(T('&Name:', '&Name:'), False);
  Query.Add(T('&Password:', '&Kennwort:'), True);
  Query.Surface.Name := 'QueryPage';
  Query.Edits[0].Name := 'QueryName';
  Query.Edits[1].Name := 'QueryPassword';
  Query.Edits[0].OnKeyDown := @KeyDown;
  Query.Edits[0].OnKeyPress := @KeyPress;
  Query.Edits[0].OnKeyUp := @KeyUp;
  Query.Edits[0].OnChange := @EditChange;

  Option := CreateInputOptionPage(Query.ID, T('Edition', 'Ausgabe'), T('Which edition do you want?', 'Welche Ausgabe möchten Sie?'),
    T('Choose one edition:', 'Wählen Sie eine Ausgabe:'), True, False);
  Option.Add(T('Small', 'Klein'));
  Option.Add(T('Medium', 'Mittel'));
  Option.Add(T('Large, with every extra the package carries', 'Groß, mit allen Extras, die das Paket mitbringt'));
  Option.SelectedValueIndex := 0;
  Option.Surface.Name := 'OptionPage';
  Option.CheckListBox.Name := 'OptionList';

  Dir := CreateInputDirPage(Option.ID, T('Data folders', 'Datenordner'), T('Where should the data go?', 'Wohin sollen die Daten?'),
    T('Select the folders for the data and for its backup:', 'Wählen Sie die Ordner für die Daten und für die Sicherung:'),
    False, T('New Folder', 'Neuer Ordner'));
  Dir.Add(T('&Data:', '&Daten:'));
  // a prompt long enough to wrap: the rows below move down by its growth
  Dir.Add(T('&Backup, kept apart from the data (on another drive when there is one, so that a failing disk does not take both):',
    '&Sicherung, getrennt von den Daten (auf einem anderen Laufwerk, wenn es eines gibt, damit eine defekte Platte nicht beides mitnimmt):'));
  Dir.Values[1] := ExpandConstant('{sys}');
  Dir.Surface.Name := 'DirPage';
  Dir.Edits[0].Name := 'DirEdit0';
  Dir.Edits[1].Name := 'DirEdit1';
  Dir.Buttons[0].Name := 'DirButton0';
  Dir.Buttons[1].Name := 'DirButton1';

  FilePage := CreateInputFilePage(Dir.ID, T('Settings file', 'Einstellungsdatei'), T('Which settings should be read?', 'Welche Einstellungen sollen gelesen werden?'),
    T('Select the settings file:', 'Wählen Sie die Einstellungsdatei:'));
  FilePage.Add(T('&Settings:', '&Einstellungen:'), 'Settings files|*.ini|All files|*.*', 'ini');
  FilePage.Surface.Name := 'FilePage';
  FilePage.Edits[0].Name := 'FileEdit0';
  FilePage.Buttons[0].Name := 'FileButton0';

  Msg := CreateOutputMsgPage(FilePage.ID, T('Before you go on', 'Bevor es weitergeht'), T('Please read this note', 'Bitte lesen Sie diesen Hinweis'),
    T('The panel below answers the mouse: move over it, press, release and double-click.',
      'Das Feld unten reagiert auf die Maus: darüber bewegen, drücken, loslassen und doppelklicken.'));
  Msg.Surface.Name := 'MsgPage';
  Panel := TPanel.Create(Msg);
  Panel.Parent := Msg.Surface;
  Panel.Name := 'EventPanel';
  Panel.Caption := T('Mouse here', 'Maus hierher');
  Panel.Left := 0;
  Panel.Top := Msg.MsgLabel.Top + Msg.MsgLabel.Height + ScaleY(12);
  Panel.Width := ScaleX(150);
  Panel.Height := ScaleY(40);
  Panel.OnMouseDown := @MouseDown;
  Panel.OnMouseUp := @MouseUp;
  Panel.OnMouseMove := @MouseMove;
  Panel.OnClick := @Clicked;
  Panel.OnDblClick := @DoubleClicked;

  Memo := CreateOutputMsgMemoPage(Msg.ID, T('Release notes', 'Versionshinweise'), T('What is new', 'Was ist neu'),
    T('Read the notes below:', 'Lesen Sie die Hinweise unten:'),
    '{\rtf1\ansi{\fonttbl{\f0 Tahoma;}}\f0\fs16 {\b ' + T('New:', 'Neu:') + '} ' +
    T('pages of every kind.', 'Seiten jeder Art.') + '\par ' + T('Fixed: nothing was broken.', 'Behoben: nichts war kaputt.') + '\par}');
  Memo.Surface.Name := 'MemoPage';
  Memo.RichEditViewer.Name := 'NotesMemo';

  Progress := CreateOutputProgressPage(T('Preparing', 'Vorbereitung'), T('Please wait while the data is checked.', 'Bitte warten Sie, während die Daten geprüft werden.'));
  Progress.Surface.Name := 'ProgressPage';
end;

function NextButtonClick(CurPageID: Integer): Boolean;
var
  I: Integer;
begin
  if CurPageID = Query.ID then Log('Query: ' + Query.Values[0] + '|' + Query.Values[1])
  else if CurPageID = Option.ID then Log('Option: ' + IntToStr(Option.SelectedValueIndex))
  else if CurPageID = Dir.ID then Log('Dir: ' + Dir.Values[0] + '|' + Dir.Values[1])
  else if CurPageID = FilePage.ID then Log('File: ' + FilePage.Values[0])
  else if CurPageID = Memo.ID then begin
    // the progress page shows while the script works, then the walk goes on
    Progress.Show;
    try
      for I := 1 to 12 do begin
        Progress.SetText(T('Checking the data...', 'Die Daten werden geprüft...'), ExpandConstant('{sys}\drivers\etc\hosts'));
        Progress.SetProgress(I, 12);
        Sleep(300);
      end;
    finally
      Progress.Hide;
    end;
    Log('Progress done');
  end;
  Result := True;
end;
