// The event functions through TScriptEvents and the engine's script runner:
// typed arguments (page IDs, steps, the registry key handle, Boolean
// references), results, the defaults of events a script does not define, and
// the error for a required event that is missing.
#include <gtest/gtest.h>

#include "setup/ScriptCodeRunner.h"
#include "setup/ScriptEvents.h"
// windows.h defines "pascal" as a calling convention; the script library's
// namespace has that name.
#ifdef pascal
#undef pascal
#endif
#include "pascal/Compiler.h"
#include "scriptapi/ScriptDeclarations.h"
#include "base/Exception.h"
#include "win/HandleTypes.h"

using namespace orvo;

namespace {

// Scripts compiled here are driven through TScriptEvents, which turns typed C++ calls into calls
// of script functions by way of a TSetupCodeRunner. Load compiles a source against the script
// declarations, throws the first compile error, and otherwise wraps the compiled code in a runner.
// Most checks of the event script compare a result directly; what its procedures did is gathered
// in the script variable Trace and read back through GetDetailedVersion. An empty script shows the
// defaults and the errors of missing events, and a runner written in C++ shows what arrives when
// arguments can only travel as text.
std::unique_ptr<TSetupCodeRunner> Load(const std::string& source) {
  pascal::TCompileResult r = pascal::CompileScript(source, "events.pas", scriptapi::ScriptDeclarations());
  if (!r.Ok()) throw Exception(r.errors[0]);
  return MakeScriptCodeRunner(r.code);
}

// The answers are chosen to differ from the defaults where possible: InitializeSetup returns
// False, for instance, while a script without it counts as True. Note appends to Trace, which
// lives as long as the loaded script, so the calls can be checked together at the end.
const char kEvents[] = R"(
var Trace: String;
procedure Note(S: String);
begin
  Trace := Trace + S + ';';
end;
function InitializeSetup: Boolean;
begin
  Note('init');
  Result := False;
end;
function GetDefaultLanguage(Language: String): String;
begin
  Result := 'de' + Language;
end;
function CheckPassword(Password: String): Boolean;
begin
  Result := Password = 'secret';
end;
procedure CurPageChanged(CurPageID: Integer);
begin
  Note('page ' + IntToStr(CurPageID));
end;
function ShouldSkipPage(PageID: Integer): Boolean;
begin
  Result := PageID = wpSelectTasks;
end;
function NextButtonClick(CurPageID: Integer): Boolean;
begin
  Result := CurPageID <> wpReady;
end;
procedure CancelButtonClick(CurPageID: Integer; var Cancel, Confirm: Boolean);
begin
  Note('cancel ' + IntToStr(CurPageID) + ' ' + BoolToStr(Cancel) + ' ' + BoolToStr(Confirm));
  Cancel := CurPageID = 1;
  Confirm := False;
end;
function UpdateReadyMemo(Space, NewLine, MemoUserInfoInfo, MemoDirInfo, MemoTypeInfo, MemoComponentsInfo,
  MemoGroupInfo, MemoTasksInfo: String): String;
begin
  Result := '[' + Space + ']' + MemoDirInfo + NewLine + MemoTasksInfo;
end;
procedure CurStepChanged(CurStep: Integer);
begin
  Note('step ' + IntToStr(CurStep));
end;
procedure RegisterPreviousData(PreviousDataKey: Integer);
begin
  Note('key ' + BoolToStr(PreviousDataKey <> 0));
  SetPreviousData(PreviousDataKey, 'Choice', 'blue');
end;
function GetCustomSetupExitCode: Integer;
begin
  Result := 42;
end;
function GetDetailedVersion: String;
begin
  Result := Trace;
end;
begin end.
)";

TEST(ScriptEvents, PassTypedArgumentsAndReturnResults) {
  auto runner = Load(kEvents);
  // The runner is declared before the events object that refers to it, and so is destroyed after
  // it.
  TScriptEvents ev(*runner);
  EXPECT_FALSE(ev.InitializeSetup());
  EXPECT_TRUE(ev.HasGetDefaultLanguage());
  // The script puts "de" in front of its argument, so the result shows that the event was handed
  // "xx".
  EXPECT_EQ("dexx", ev.GetDefaultLanguage());
  EXPECT_TRUE(ev.CheckPassword("secret"));
  EXPECT_FALSE(ev.CheckPassword("wrong"));
  ev.CurPageChanged(6);
  // The script compares with wpSelectTasks here and with wpReady in NextButtonClick; the two pairs
  // of calls pin these constants to 9 and 10.
  EXPECT_TRUE(ev.ShouldSkipPage(9));
  EXPECT_FALSE(ev.ShouldSkipPage(8));
  EXPECT_TRUE(ev.NextButtonClick(9));
  EXPECT_FALSE(ev.NextButtonClick(10));
  bool cancel = true, confirm = true;
  // Page 7 is not page 1, so the script sets Cancel to False, and Confirm is set to False in any
  // case. Both variables start as true, so the changes must have come back through the references.
  ev.CancelButtonClick(7, cancel, confirm);
  EXPECT_FALSE(cancel);
  EXPECT_FALSE(confirm);
  // The second round starts with cancel as false and uses page 1, so that writing True back is
  // covered too.
  cancel = false, confirm = true;
  ev.CancelButtonClick(1, cancel, confirm);
  EXPECT_TRUE(cancel);
  EXPECT_FALSE(confirm);
  EXPECT_TRUE(ev.HasUpdateReadyMemo());
  // The script uses two of the six memo texts, the second and the last, which would show arguments
  // passed in the wrong order. The blanks and the line break are supplied by TScriptEvents and not
  // by the caller.
  EXPECT_EQ("[      ]dir\r\ntasks", ev.UpdateReadyMemo("user", "dir", "type", "comp", "group", "tasks"));
  ev.CurStepChanged(2);
  // The script's 42 must win over the default of 0 passed in.
  EXPECT_EQ(42, ev.GetCustomSetupExitCode(0));
  // The events appear in call order. The cancel entries show the values on entry, because the
  // script notes them before it assigns: True True for page 7, False True for page 1.
  EXPECT_EQ("init;page 6;cancel 7 True True;cancel 1 False True;step 2;", ev.GetDetailedVersion());
}

TEST(ScriptEvents, RegisterPreviousDataGetsTheOpenKeyWhichSetPreviousDataWrites) {
  const char* sub = "Software\\OrvoScriptTest\\PreviousData";
  // Removes what an earlier run may have left, so that the value read below must have been written
  // by this one. The result is ignored because the key is normally absent.
  RegDeleteKeyA(HKEY_CURRENT_USER, sub);
  TRegKey key;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, sub, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Put(), nullptr));
  auto runner = Load(kEvents);
  TScriptEvents ev(*runner);
  // Without a running RegisterPreviousData event there is no current key, so SetPreviousData would
  // have nothing to write to.
  EXPECT_EQ(nullptr, ScriptPreviousDataKey());
  ev.RegisterPreviousData(key.Get());
  EXPECT_EQ(nullptr, ScriptPreviousDataKey());  // only while the event runs
  char buf[64] = {};
  // One byte less than the buffer is offered, so the last zero byte stays and buf is terminated
  // even if the stored text is not.
  DWORD size = sizeof buf - 1, type = 0;
  // The name given by the script, Choice, is stored behind a fixed prefix. Changing the prefix
  // would make values from earlier installations unreadable.
  ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(key.Get(), "Orvo Setup CodeFile: Choice", nullptr, &type,
                                            reinterpret_cast<BYTE*>(buf), &size));
  EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
  EXPECT_STREQ("blue", buf);
  // The script receives the key handle as an Integer, and this shows that it was not zero.
  EXPECT_NE(std::string::npos, ev.GetDetailedVersion().find("key True;"));
  // The handle is closed first, because Windows keeps a deleted key until its last handle is
  // closed. The call below removes the PreviousData key but not its parent.
  key.Reset();
  RegDeleteKeyA(HKEY_CURRENT_USER, sub);
}

TEST(ScriptEvents, MissingEventsGiveTheirDefaults) {
  // The script compiles and runs but defines no event, so each answer below is the default for a
  // missing function.
  auto runner = Load("begin end.");
  TScriptEvents ev(*runner);
  EXPECT_TRUE(ev.InitializeSetup());
  EXPECT_FALSE(ev.HasGetDefaultLanguage());
  // Here the default is a refusal: without a CheckPassword function no password is accepted,
  // whereas NextButtonClick and InitializeSetup default to true.
  EXPECT_FALSE(ev.CheckPassword("x"));
  EXPECT_NO_THROW(ev.InitializeWizard());
  EXPECT_NO_THROW(ev.CurPageChanged(1));
  EXPECT_FALSE(ev.ShouldSkipPage(1));
  EXPECT_TRUE(ev.NextButtonClick(1));
  EXPECT_TRUE(ev.BackButtonClick(1));
  bool cancel = true, confirm = true;
  ev.CancelButtonClick(1, cancel, confirm);
  // With no handler the references keep what the caller put in.
  EXPECT_TRUE(cancel);
  EXPECT_TRUE(confirm);
  EXPECT_FALSE(ev.HasUpdateReadyMemo());
  EXPECT_FALSE(ev.HasNeedRestart());
  EXPECT_FALSE(ev.NeedRestart());
  // The argument is the default itself, so 3 comes back unchanged.
  EXPECT_EQ(3, ev.GetCustomSetupExitCode(3));
  EXPECT_NO_THROW(ev.DeinitializeSetup());
  EXPECT_TRUE(ev.InitializeUninstall());
  EXPECT_NO_THROW(ev.CurUninstallStepChanged(0));
  EXPECT_FALSE(ev.UninstallNeedRestart());
  EXPECT_NO_THROW(ev.DeinitializeUninstall());
}

TEST(ScriptEvents, RequiredEventsMustExist) {
  auto runner = Load("begin end.");
  TScriptEvents ev(*runner);
  auto expectMissing = [](const std::function<void()>& call) {
    try {
      call();
      // Records the failure and lets the remaining calls be tried.
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ("Script error: Could not call proc", e.Message());
    }
  };
  expectMissing([&] { ev.KillVexil(); });
  expectMissing([&] { ev.SetEULALang("en"); });
  expectMissing([&] { ev.GetDetailedVersion(); });
  expectMissing([&] { ev.ReturnInstallerLanguage(); });
  expectMissing([&] { ev.IsFirstInstall(); });
  expectMissing([&] { ev.DeleteHistory(); });
  // This event has no default, although HasUpdateReadyMemo reports its absence without an error. A
  // caller must ask that first.
  expectMissing([&] { ev.UpdateReadyMemo("", "", "", "", "", ""); });
}

// A runner that takes text parameters only (a test stand-in) still serves the
// typed calls; a Boolean reference cannot be passed to it.
class TTextRunner : public TSetupCodeRunner {
public:
  // One entry per recorded call, the function name followed by its parameters, each after a bar.
  std::vector<std::string> seen;
  // Reporting each function as present keeps TScriptEvents from answering with a default before
  // the runner is reached.
  bool FunctionExists(const std::string&) override { return true; }
  bool RunBooleanFunction(const std::string& n, const std::vector<std::string>& p, bool, bool) override {
    Record(n, p);
    return true;
  }
  std::string RunStringFunction(const std::string& n, const std::vector<std::string>& p, bool, const std::string&) override {
    Record(n, p);
    return "s";
  }
  int RunIntegerFunction(const std::string& n, const std::vector<std::string>& p, bool, int) override {
    Record(n, p);
    // Differs from the default of 0 passed in the test, which shows that the runner's result is
    // used.
    return 5;
  }
  void RunProcedure(const std::string& n, const std::vector<std::string>& p, bool) override { Record(n, p); }
  bool RunCheckFunction(const std::string&, const TExprParams&) override { return false; }
  void RunCheckProcedure(const std::string&, const TExprParams&) override {}

private:
  // A call of NextButtonClick with page 7 becomes "NextButtonClick|7"; without parameters the bare
  // name is stored.
  void Record(const std::string& n, const std::vector<std::string>& p) {
    std::string s = n;
    for (const auto& x : p) s += "|" + x;
    seen.push_back(s);
  }
};

TEST(ScriptEvents, TextRunnersGetTheArgumentsAsText) {
  TTextRunner r;
  TScriptEvents ev(r);
  ev.NextButtonClick(7);
  ev.InitializeSetup();
  EXPECT_EQ(5, ev.GetCustomSetupExitCode(0));
  // The integer page number arrives as the text 7, and the calls are recorded in the order they
  // were made.
  EXPECT_EQ((std::vector<std::string>{"NextButtonClick|7", "InitializeSetup", "GetCustomSetupExitCode"}), r.seen);
  bool cancel = true, confirm = true;
  try {
    // Text parameters go in one direction, so the script could not hand back cancel and confirm.
    // The call must raise an error rather than drop the answers.
    ev.CancelButtonClick(1, cancel, confirm);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ("TScriptRunner.SetPSExecParameters: Invalid type", e.Message());
  }
}

}  // namespace
