// A script host with fixed answers for the support-function tests: the mode
// and forms a case asks for, a log into a vector, message boxes answered from
// a queue, {tmp} a folder of the test's own.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "script/ScriptHost.h"
#include "win/SystemFunc.h"

namespace orvo::testing_host {

// Answers what the script functions ask of their host from plain members and constants, so a test
// sets the members, runs a script and then reads back what was recorded. Log lines collect in log,
// message boxes and exception texts in boxes, and the last file asked for in extracted; no window
// is shown. The members are read anew on each request, so a test can still change them after the
// host has been handed to the runner. MsgBox uses up the answers queue, and ExitSetupMsgBox draws
// from the same queue, so their order in a script decides which answer each one gets.
class TTestScriptHost : public TScriptHost {
public:
  scriptapi::TScriptModeState mode;
  TLeadByteSet lead;
  TWindowsVersionInfo version;
  std::string self, tempDir, appId = "OrvoScriptTest", dirValue = "C:\\Program Files\\Test\\",
                                   groupValue = "Test Group";
  std::vector<std::string> params = {"C:\\setup.exe", "/SILENT", "/DIR=x"};
  std::vector<std::string> log;
  std::deque<int> answers;  // message boxes answer these in turn (IDOK when empty)
  std::vector<std::string> boxes;
  std::string extracted;
  // The host neither opens nor closes this key; a test that sets it keeps the duty to close it.
  HKEY previousKey = nullptr;

  TTestScriptHost() {
    // The starting version is that of the system the tests run on; a test that needs a fixed one
    // overwrites version afterwards.
    TWindowsVersion v = GetWindowsVersion();
    version = TWindowsVersionInfo{v.version, v.servicePack, v.nt};
  }

  scriptapi::TScriptModeState ModeState() override { return mode; }
  // Returns a reference to the member, so the host has to outlive its use.
  const TLeadByteSet& LeadBytes() override { return lead; }
  TWindowsVersionInfo WindowsVersion() override { return version; }
  std::string SelfFileName() override { return self; }
  std::string TempDir() override { return tempDir; }
  std::vector<std::string> Params() override { return params; }
  // Matches the default params from the second entry on, but does not follow a test that changes
  // them.
  std::string CmdTail() override { return "/SILENT /DIR=x"; }
  void Log(const std::string& text) override { log.push_back(text); }
  int MsgBox(const std::string& text, int typ, int buttons, bool suppressible, int defaultAnswer) override {
    // Five fields joined by "|": the box of ExitSetupMsgBox is recorded as "exit?|1|4|shown|7".
    boxes.push_back(text + "|" + std::to_string(typ) + "|" + std::to_string(buttons) + "|" +
                    (suppressible ? "suppressible" : "shown") + "|" + std::to_string(defaultAnswer));
    if (answers.empty()) return 1;
    int a = answers.front();
    answers.pop_front();
    return a;
  }
  bool ExitSetupMsgBox() override { return MsgBox("exit?", 1, 4, false, 7) == 6; }
  void ShowExceptionMessage(const std::string& text) override { boxes.push_back("error: " + text); }
  std::string SetupMessage(int id) override { return "message " + std::to_string(id); }
  std::string ExpandConstant(const std::string& s) override {
    std::string r = s;
    // Each search starts again at the front, so the loop ends only if tempDir does not itself
    // contain "{tmp}". Other constants stay in the text as they are.
    for (size_t p; (p = r.find("{tmp}")) != std::string::npos;) r.replace(p, 5, tempDir);
    return r;
  }
  std::string ExpandConstantEx(const std::string& s, const std::string& name, const std::string& value) override {
    std::string r = ExpandConstant(s), key = "{" + name + "}";
    // Runs after {tmp} is expanded, so a "{tmp}" inside value stays unexpanded. As above, value
    // must not contain the key.
    for (size_t p; (p = r.find(key)) != std::string::npos;) r.replace(p, key.size(), value);
    return r;
  }
  std::string ActiveLanguage() override { return "english"; }
  std::string ShellFolder(bool common, int folderId) override {
    // The folder number is kept in the answer: (true, 3) gives "common3", so a case can tell which
    // folder was asked for.
    return std::string(common ? "common" : "user") + std::to_string(folderId);
  }
  std::string AppId() override { return appId; }
  HKEY PreviousDataKey() override { return previousKey; }
  std::string WizardDirValue() override { return dirValue; }
  std::string WizardGroupValue() override { return groupValue; }
  bool WizardNoIcons() override { return true; }
  std::string WizardSetupType(bool d) override { return d ? "Full installation" : "full"; }
  std::string WizardSelectedComponents(bool d) override { return d ? "Main files,Help" : "main,help"; }
  std::string WizardSelectedTasks(bool d) override { return d ? "Desktop icon" : "desktopicon"; }
  bool IsComponentSelected(const std::string& e) override { return e == "main"; }
  bool IsTaskSelected(const std::string& e) override { return e == "desktopicon"; }
  bool WizardSilent() override { return true; }
  bool UninstallSilent() override { return true; }
  std::string CurrentFileName() override { throw Exception("Internal error: outside a [Files] entry"); }
  void ExtractTemporaryFile(const std::string& fileName) override { extracted = fileName; }
  bool Terminated() override { return false; }
  void BringToFrontAndRestore() override { log.push_back("(brought to front)"); }
  void ProcessMessages() override {}
  HWND OwnerWindow() override { return nullptr; }
  void SetBusy(bool) override {}
};

}  // namespace orvo::testing_host
