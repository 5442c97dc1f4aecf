/*
 * Gives the script's support functions their access to the running setup. Most answers are read
 * from session globals at the moment of the call, so they follow the session as it moves on.
 * Questions about the user's choices go to WizardChoices, which is null until the wizard exists;
 * message boxes go through the logged box function after conversion of the script's text.
 * Component and task tests use the same entry check as the rest of setup.
 */
#include "setup/SetupScriptHost.h"

#include "base/Exception.h"
#include "base/StrFormat.h"
#include "base/Utf.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "install/ExtractTemporaryFile.h"
#include "setup/ExpandConst.h"
#include "setup/Logging.h"
#include "setup/MsgBox.h"
#include "setup/ScriptEvents.h"
#include "setup/SetupSession.h"
#include "setup/SetupEntryConditions.h"
#include "setup/ShellFolders.h"
#include "setup/WizardChoices.h"
#include "win/Application.h"

namespace orvo {

namespace {

[[noreturn]] void RaiseInternal(const std::string& detail) { throw Exception(FmtSetupMessage1(msgErrorInternal, detail)); }

// Script strings are in the system's ANSI code page; the boxes take UTF-8.
std::string AnsiToUtf8(const std::string& s) {
  // The conversion call fails for a length of zero, so empty text is returned before it.
  if (s.empty()) return s;
  // The first call only measures, the second fills the buffer. With an explicit length no
  // terminating null is counted, so the string gets exactly `n` characters.
  int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return WideToUtf8(w);
}

// The support functions are refused before the wizard form exists (their mode
// rule says so); this only guards the pointer.
TWizardChoices& Choices(const char* name) {
  if (!WizardChoices) throw Exception(FmtSetupMessage1(msgErrorInternal, "An attempt was made to access WizardForm before it has been created"));
  (void)name;
  return *WizardChoices;
}

// The names as a string list's comma text, as scripts read such lists: an item
// holding a blank, a comma or a quote is quoted, its quotes doubled. (The
// script runtime's own string list cannot be named here: its namespace
// collides with a Windows header macro.)
std::string CommaText(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) {
    // Testing the output instead of an index works because an empty item in a longer list is
    // written as two quotes, so `out` is no longer empty after the first item.
    if (!out.empty()) out += ',';
    // A single empty item gives empty text, the same as an empty list; JoinCommaText would write
    // two quotes for it.
    bool quote = item.empty() && items.size() > 1;
    for (char c : item)
      if (static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"') quote = true;
    if (!quote) {
      out += item;
      continue;
    }
    out += '"';
    // For example, the items `a b` and `c"d` come out as `"a b","c""d"`.
    for (char c : item) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    out += '"';
  }
  return out;
}

class TSetupScriptHost : public TScriptHost {
public:
  scriptapi::TScriptModeState ModeState() override {
    // The form flags are read afresh on each call, so the mode changes as soon as a form exists.
    return scriptapi::TScriptModeState{false, WizardFormExists, MainFormExists};
  }
  const TLeadByteSet& LeadBytes() override { return SetupData.Header.LeadBytes; }
  TWindowsVersionInfo WindowsVersion() override { return orvo::WindowsVersion; }
  std::string SelfFileName() override { return SetupFilename; }
  std::string TempDir() override { return TempInstallDir; }
  std::vector<std::string> Params() override { return SetupParams; }
  std::string CmdTail() override {
    // the command line after the program's name, as the system passed it
    const char* p = GetCommandLineA();
    // A blank inside quotes does not end the program's name: `"C:\My Dir\s.exe" /Silent` gives
    // `/Silent`.
    bool quoted = false;
    for (; *p && (quoted || (*p != ' ' && *p != '\t')); ++p)
      if (*p == '"') quoted = !quoted;
    while (*p == ' ' || *p == '\t') ++p;
    return p;
  }
  // Qualified because the bare name would call this method again; the same holds for the other
  // orvo:: names here that match a method.
  void Log(const std::string& text) override { orvo::Log(text); }
  int MsgBox(const std::string& text, int typ, int buttons, bool suppressible, int defaultAnswer) override {
    // The script may pass any number, so one outside the range becomes mbInformation before the
    // cast to the enumeration.
    if (typ < mbInformation || typ > mbCriticalError) typ = mbInformation;
    return LoggedMsgBox(AnsiToUtf8(text), SetupMessages[msgSetupAppTitle], static_cast<TMsgBoxType>(typ),
                        static_cast<UINT>(buttons), suppressible, defaultAnswer);
  }
  bool ExitSetupMsgBox() override {
    // Cannot be suppressed, and No is the preselected button, so leaving setup takes a deliberate
    // Yes.
    return LoggedMsgBox(SetupMessages[msgExitSetupMessage], SetupMessages[msgExitSetupTitle], mbConfirmation,
                        MB_YESNO | MB_DEFBUTTON2, false, IDNO) == IDYES;
  }
  void ShowExceptionMessage(const std::string& text) override {
    // Suppressible with OK as the answer, so a run with suppressed boxes does not wait here.
    LoggedMsgBox(AnsiToUtf8(text), "", mbCriticalError, MB_OK, true, IDOK);
  }
  std::string SetupMessage(int id) override {
    // An identifier outside the table gives empty text instead of indexing past its end.
    return id >= 0 && id < kSetupMessageCount ? SetupMessages[static_cast<size_t>(id)] : std::string();
  }
  std::string ExpandConstant(const std::string& s) override { return ExpandConst(s); }
  std::string ExpandConstantEx(const std::string& s, const std::string& name, const std::string& value) override {
    return ExpandConstEx(s, {{name, value}});
  }
  std::string ActiveLanguage() override { return ExpandConst("{language}"); }
  std::string ShellFolder(bool common, int folderId) override {
    return GetShellFolder(common, static_cast<TShellFolderID>(folderId), false);
  }
  // The header's text may hold constants, so it is expanded before the script sees it.
  std::string AppId() override { return ExpandConst(SetupData.Header.AppId); }
  HKEY PreviousDataKey() override { return ScriptPreviousDataKey(); }

  // This and WizardGroupValue fall back to the session's stored value while there is no wizard;
  // the other wizard queries go through Choices and raise.
  std::string WizardDirValue() override { return WizardChoices ? WizardChoices->DirValue() : orvo::WizardDirValue; }
  std::string WizardGroupValue() override {
    return WizardChoices ? WizardChoices->GroupValue() : orvo::WizardGroupValue;
  }
  bool WizardNoIcons() override { return Choices("WizardNoIcons").NoIcons(); }
  std::string WizardSetupType(bool description) override { return Choices("WizardSetupType").SetupType(description); }
  std::string WizardSelectedComponents(bool descriptions) override {
    return CommaText(Choices("WizardSelectedComponents").SelectedComponents(descriptions));
  }
  std::string WizardSelectedTasks(bool descriptions) override {
    return CommaText(Choices("WizardSelectedTasks").SelectedTasks(descriptions));
  }
  bool IsComponentSelected(const std::string& expression) override {
    // Kept in a local variable because ShouldProcessEntry takes its address, so it has to live
    // until that call returns.
    const TSimpleStringList list = Choices("IsComponentSelected").ComponentsList();
    TEntryConditions c;
    c.components = expression;
    // Only the component expression is filled in and no task list is given, so just the components
    // are tested; IsTaskSelected does the reverse.
    return ShouldProcessEntry(SetupEntryConditions(), &list, nullptr, c);
  }
  bool IsTaskSelected(const std::string& expression) override {
    const TSimpleStringList list = Choices("IsTaskSelected").TasksList();
    TEntryConditions c;
    c.tasks = expression;
    return ShouldProcessEntry(SetupEntryConditions(), nullptr, &list, c);
  }
  bool WizardSilent() override { return InstallMode != TSetupInstallMode::Normal; }
  bool UninstallSilent() override { return false; }
  std::string CurrentFileName() override {
    // The name is set through SetCurrentFileName of the entry conditions; empty means that no file
    // entry is being handled, and the script gets an error instead of an empty name.
    if (ScriptCurrentFileName.empty())
      RaiseInternal("An attempt was made to call the \"CurrentFileName\" function from outside a \"Check\", "
                    "\"BeforeInstall\" or \"AfterInstall\" event function belonging to a \"[Files]\" entry");
    return ScriptCurrentFileName;
  }
  // The support function passes a bare file name (no folder, no "..").
  void ExtractTemporaryFile(const std::string& fileName) override { ::orvo::ExtractTemporaryFile(fileName); }
  bool Terminated() override { return TApplication::Instance().Terminated(); }
  void BringToFrontAndRestore() override {
    HWND app = TApplication::Instance().Handle();
    // A minimised application window is restored first, then the main form. The wizard is raised
    // last, so it ends up in front of the main form when both exist.
    if (IsIconic(app)) ShowWindow(app, SW_RESTORE);
    if (MainFormWnd) {
      if (IsIconic(MainFormWnd)) ShowWindow(MainFormWnd, SW_RESTORE);
      SetForegroundWindow(MainFormWnd);
    }
    if (HWND wizard = WizardFormHandle()) SetForegroundWindow(wizard);
  }
  void ProcessMessages() override { TApplication::Instance().ProcessMessages(); }
  HWND OwnerWindow() override { return WizardFormHandle(); }
  void SetBusy(bool) override {}
};

}  // namespace

// Each call makes a new host, but hosts hold no data of their own and so all show the same
// session.
std::shared_ptr<TScriptHost> MakeSetupScriptHost() { return std::make_shared<TSetupScriptHost>(); }

}  // namespace orvo
