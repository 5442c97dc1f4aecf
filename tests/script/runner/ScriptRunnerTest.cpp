// TScriptRunner: calls by name with the four argument kinds, defaults and
// must-exist, error rethrowing with the "Runtime Error" prefix, and DLL imports
// (with DllNameHook, delay loading, UnloadDLL and DLLGetLastError) under Wine.
#include <gtest/gtest.h>

#include <windows.h>
// windows.h defines "pascal" as a calling convention; the script library's namespace has that name
#undef pascal

#include <stdexcept>

#include "pascal/Compiler.h"
#include "script/ScriptRunner.h"

using namespace orvo;

namespace {

// Compiles src against what the runner registered and loads it.
void Load(TScriptRunner& r, const std::string& src, bool debug = false) {
  // Declarations() holds what has been registered so far, so functions a script uses must be
  // registered before Load is called.
  pascal::TCompileResult c = pascal::CompileScript(src, "test.pas", r.Runtime().Declarations());
  // A failed ASSERT leaves only this helper, and the calling test goes on without a loaded script.
  // errors[0] is read only on failure, when there is an error to show.
  ASSERT_TRUE(c.Ok()) << c.errors[0];
  r.LoadScript(c.code, debug ? c.debugInfo : std::string());
}

// Turns the outcome of a call into text, so one comparison covers both a wrong message and a
// missing error. Other exception types are not caught here and fail the test.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "(no error)";
}

// The events that the next two tests call by name. Crash divides by a variable rather than by a
// literal 0, so the script compiles and the error arises while it runs.
const char kEvents[] = R"(
function InitializeSetup: Boolean;
begin
  Result := True;
end;
function NextButtonClick(CurPageID: Integer): Boolean;
begin
  Result := CurPageID <> 5;
end;
procedure CancelButtonClick(CurPageID: Integer; var Cancel, Confirm: Boolean);
begin
  Confirm := False;
  Cancel := CurPageID = 1;
end;
function GetCustomSetupExitCode: Integer;
begin
  Result := 42;
end;
function UpdateReadyMemo(Space, NewLine, A, B, C, D, E, F: String): String;
begin
  Result := A + NewLine + Space + B;
end;
function Crash(Param: String): String;
var I: Integer;
begin
  I := 0;
  Result := IntToStr(10 div I);
end;
procedure Fail;
begin
  RaiseException('custom failure');
end;
procedure Stop;
begin
  Abort;
end;
begin
end.
)";

TEST(ScriptRunner, CallsEventsByNameWithDefaultsAndWriteBack) {
  TScriptRunner r;
  Load(r, kEvents);
  // The lower-case name finds InitializeSetup: names are matched without regard to case.
  EXPECT_TRUE(r.HasFunction("initializesetup"));
  EXPECT_FALSE(r.HasFunction("ShouldSkipPage"));
  // The last two arguments are must-exist and the default. With false as the default, true can
  // only have come from the script. The placeholder is accepted although the function has no
  // parameters.
  EXPECT_TRUE(r.CallBooleanFunction("InitializeSetup", {TScriptArg::Placeholder()}, false, false));
  EXPECT_TRUE(r.CallBooleanFunction("NextButtonClick", {TScriptArg::Int(1)}, false, true));
  EXPECT_FALSE(r.CallBooleanFunction("NextButtonClick", {TScriptArg::Int(5)}, false, true));
  // a missing optional event gives the default
  EXPECT_TRUE(r.CallBooleanFunction("BackButtonClick", {TScriptArg::Int(1)}, false, true));
  EXPECT_EQ(7, r.CallIntegerFunction("Missing", {}, false, 7));
  EXPECT_EQ(42, r.CallIntegerFunction("GetCustomSetupExitCode", {TScriptArg::Placeholder()}, false, 0));
  // Both flags start as true, so a false proves that the script wrote back. Page 1 leaves cancel
  // true and page 2 turns it false, while confirm becomes false for both.
  for (int page : {1, 2}) {
    bool cancel = true, confirm = true;
    r.CallProcedure("CancelButtonClick", {TScriptArg::Int(page), TScriptArg::BoolRef(cancel), TScriptArg::BoolRef(confirm)}, false);
    EXPECT_EQ(page == 1, cancel);
    EXPECT_FALSE(confirm);
  }
  TScriptArgs memo = {TScriptArg::Str("      "), TScriptArg::Str("\r\n"), TScriptArg::Str("user"), TScriptArg::Str("dir")};
  // UpdateReadyMemo has eight parameters: four are filled above and four empty strings complete
  // the list. The result is A, NewLine, Space, B, thus "user", a line break, six blanks and "dir".
  for (int i = 0; i < 4; ++i) memo.push_back(TScriptArg::Str(""));
  EXPECT_EQ("user\r\n      dir", r.CallStringFunction("UpdateReadyMemo", memo, true, ""));
}

TEST(ScriptRunner, ReportsErrorsAsTheEngineDoes) {
  TScriptRunner r;
  Load(r, kEvents);
  EXPECT_EQ("Script error: Could not call proc", ErrorOf([&] { r.CallProcedure("DeleteHistory", {}, true); }));
  TScriptArg odd;
  // An argument of this kind is refused before the script runs: the message is the runner's own,
  // without the "Runtime Error" prefix and without the text that Fail would raise.
  odd.kind = TScriptArg::kDouble;
  EXPECT_EQ("TScriptRunner.SetPSExecParameters: Invalid type", ErrorOf([&] { r.CallProcedure("Fail", {odd}, true); }));
  std::string crash = ErrorOf([&] { r.CallStringFunction("Crash", {TScriptArg::Str("x")}, true, ""); });
  // Only the start and the text after the two line breaks are compared, so the position in the
  // code may change without breaking the test.
  EXPECT_EQ(0u, crash.find("Runtime Error (at ")) << crash;
  EXPECT_NE(std::string::npos, crash.find("):\r\n\r\nDivision by zero")) << crash;
  std::string custom = ErrorOf([&] { r.CallProcedure("Fail", {TScriptArg::Placeholder()}, true); });
  EXPECT_NE(std::string::npos, custom.find("):\r\n\r\ncustom failure")) << custom;
  // the silent abort keeps its class through the script
  EXPECT_THROW(r.CallProcedure("Stop", {}, true), EAbort);
}

TEST(ScriptRunner, ReportsForeignExceptionsByClassAndAddress) {
  TScriptRunner r;
  // Must be registered before Load, which compiles the call to Explode. The lambda needs its
  // explicit bool, since a body that only throws would be deduced as void.
  r.Runtime().RegisterFunction("procedure Explode;", [](pascal::TNativeCall&) -> bool { throw std::runtime_error("bad"); });
  Load(r, "procedure Go;\nbegin\n  Explode;\nend;\nbegin end.");
  std::string e = ErrorOf([&] { r.CallProcedure("Go", {}, true); });
  EXPECT_EQ(0u, e.find("Runtime Error (at 0:")) << e;
  // The message names the base class std::exception, although a std::runtime_error was thrown. The
  // address differs between builds, so the comparison stops before it.
  EXPECT_NE(std::string::npos, e.find("):\r\n\r\nException \"std::exception\" at address ")) << e;
}

TEST(ScriptRunner, RefusesDamagedCode) {
  TScriptRunner r;
  // Any message will do; only the absence of an error fails here.
  EXPECT_NE("(no error)", ErrorOf([&] { r.LoadScript("OrvoPSC\x1a garbage", ""); }));
}

// The folder of the test program and its DLL (bare DLL names are not looked for there).
std::string TestDir() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path, n);
  // The result has no closing backslash, so callers add one before a file name.
  return s.substr(0, s.find_last_of('\\'));
}

// Expands "{test}" as the engine's hook expands constants.
std::string ExpandTest(std::string name) {
  // Replaces the first "{test}" only; a name without it comes back unchanged.
  size_t at = name.find("{test}");
  if (at != std::string::npos) name.replace(at, 6, TestDir());
  return name;
}

// Lets a script name the same folder that ExpandTest puts into the import names, as UnloadDLL in
// kDll needs. Call it before Load.
void RegisterTestDir(TScriptRunner& r) {
  r.Runtime().RegisterFunction("function TestDir: String;", [](pascal::TNativeCall& c) {
    c.SetResultStr(TestDir());
    return true;
  });
}

// Each external text holds the function, "@", the library and then the options. Run calls six of
// the seven imports, and Missing is left to CallMissing, so its failure can be tested separately.
const char kDll[] = R"(
function AddInts(A, B: Integer): Integer; external 'AddInts@setup:{test}\scripttest.dll stdcall';
function IsPositive(A: Integer): Boolean; external 'IsPositive@{test}\scripttest.dll stdcall';
function TextLength(S: String): Integer; external 'TextLength@{test}\scripttest.dll stdcall';
procedure SetFlag(var Flag: Boolean; var Count: Integer); external 'SetFlag@{test}\scripttest.dll stdcall';
function Greeting: String; external 'Greeting@{test}\scripttest.dll stdcall';
function FailWithCode(Code: Integer): Integer; external 'FailWithCode@{test}\scripttest.dll stdcall';
function Missing(A: Integer): Integer; external 'Missing@files:nosuch.dll stdcall delayload';
function Run: String;
var F: Boolean; N: Integer;
begin
  F := False;
  N := 41;
  SetFlag(F, N);
  Result := IntToStr(AddInts(2, 40)) + ' ' + BoolToStr(IsPositive(3)) + BoolToStr(IsPositive(-3)) + ' ' +
            IntToStr(TextLength('abcd')) + ' ' + BoolToStr(F) + IntToStr(N) + ' ' + Greeting;
  FailWithCode(1234);
  Result := Result + ' ' + IntToStr(DLLGetLastError);
  UnloadDLL(TestDir + '\scripttest.dll');
  Result := Result + ' ' + IntToStr(AddInts(1, 1));
end;
function CallMissing: Integer;
begin
  Result := Missing(1);
end;
begin
end.
)";

TEST(ScriptRunner, ImportsDllFunctions) {
  TScriptRunner r;
  std::vector<std::string> seen;
  RegisterTestDir(r);
  // Must be set before Load, because the names are passed to it while the script loads. It
  // receives only the library part and changes the name in place.
  r.DllNameHook = [&](std::string& name, bool& delayLoad) {
    seen.push_back(name);
    name = ExpandTest(name);
    // rfind with position 0 tests for a prefix: it matches only at the very start of the name.
    if (name.rfind("setup:", 0) == 0) name = name.substr(6);
    if (name.rfind("files:", 0) == 0) {  // as in the uninstaller: never bound unless called
      name.clear();
      delayLoad = true;
    }
  };
  Load(r, kDll);
  // Piece by piece: 2 + 40 is 42; 3 is positive and -3 is not; "abcd" has 4 characters; SetFlag
  // turns F to True and N from 41 to 42; then come the greeting and the last error 1234. The final
  // 2 is AddInts(1, 1) after UnloadDLL, so an unloaded DLL is loaded again when it is next called.
  EXPECT_EQ("42 TrueFalse 4 True42 hello from dll 1234 2", r.CallStringFunction("Run", {}, true, ""));
  // One name for each import declaration, although six of them share a DLL. The count is taken
  // after Run, so the reload following UnloadDLL did not ask the hook again.
  ASSERT_EQ(7u, seen.size());
  EXPECT_EQ("setup:{test}\\scripttest.dll", seen[0]);
  // The load above succeeded in spite of this import; the error appears only when the function is
  // called.
  std::string err = ErrorOf([&] { r.CallIntegerFunction("CallMissing", {}, true, 0); });
  EXPECT_NE(std::string::npos, err.find("Cannot import")) << err;
}

TEST(ScriptRunner, FailsToLoadWhenAnImmediateImportIsMissing) {
  TScriptRunner r;
  // Leaves the delay flag alone, so the import is bound while the script loads.
  r.DllNameHook = [](std::string& name, bool&) { name = ExpandTest(name); };
  // Compiled here instead of through Load, because compiling has to succeed and only LoadScript is
  // expected to fail. The message then shows the name as the hook changed it.
  pascal::TCompileResult c = pascal::CompileScript("function Nope: Integer; external 'Nope@{test}\\scripttest.dll stdcall';\nbegin\nend.",
                                                   "test.pas", r.Runtime().Declarations());
  ASSERT_TRUE(c.Ok()) << c.errors[0];
  EXPECT_EQ("Cannot import dll:Nope@" + TestDir() + "\\scripttest.dll", ErrorOf([&] { r.LoadScript(c.code, ""); }));
}

// Compiles and loads src, failing the test with the compile error.
TScriptRunner& LoadDllScript(TScriptRunner& r, const std::string& src) {
  RegisterTestDir(r);
  // Both the function and the hook must be in place before Load: the first is needed to compile,
  // the second to resolve the imports.
  r.DllNameHook = [](std::string& name, bool&) { name = ExpandTest(name); };
  Load(r, src);
  return r;
}

TEST(ScriptRunner, BareDllNamesAreNotLookedForInTheProgramsFolder) {
  // scripttest.dll lies beside the test program, as a planted DLL would lie beside Setup
  TScriptRunner r;
  // Passes the bare name on unchanged, so the search for the DLL is left to the runner.
  r.DllNameHook = [](std::string&, bool&) {};
  pascal::TCompileResult c = pascal::CompileScript(
      "function AddInts(A, B: Integer): Integer; external 'AddInts@scripttest.dll stdcall';\nbegin\nend.", "test.pas",
      r.Runtime().Declarations());
  ASSERT_TRUE(c.Ok()) << c.errors[0];
  EXPECT_EQ("Cannot import dll:AddInts@scripttest.dll", ErrorOf([&] { r.LoadScript(c.code, ""); }));
  // system DLLs are found by their bare names
  TScriptRunner sys;
  LoadDllScript(sys, R"(
function GetTickCount: Cardinal; external 'GetTickCount@kernel32.dll stdcall';
function Ticks: Boolean;
begin
  Result := GetTickCount <> 0;
end;
begin end.)");
  // The default is false, so true shows that the kernel32 function was really called.
  EXPECT_TRUE(sys.CallBooleanFunction("Ticks", {}, true, false));
}

TEST(ScriptRunner, DllsFillStringBuffersWithoutWritingIntoSharedStrings) {
  TScriptRunner r;
  // SetLength has to come before GetWindowsDirectory, which writes into the string and is told
  // that it has 260 characters of room. The function returns the length written, and Copy cuts the
  // unused rest off.
  LoadDllScript(r, R"(
function GetWindowsDirectory(Buf: String; Size: Cardinal): Cardinal; external 'GetWindowsDirectoryA@kernel32.dll stdcall';
function FillBuffer(P: String; N: Integer; C: Char): Integer; external 'FillBuffer@{test}\scripttest.dll stdcall';
const Fixed = 'constant';
function WinDir: String;
var Buf: String; N: Cardinal;
begin
  SetLength(Buf, 260);
  N := GetWindowsDirectory(Buf, 260);
  Result := Copy(Buf, 1, N);
end;
function Shared: String;
var A, B, Lit: String;
begin
  A := 'abcdef';
  B := A;              // shares A's characters until one of them changes
  FillBuffer(A, 4, 'x');
  FillBuffer(Fixed, 4, 'y');
  FillBuffer('literal', 4, 'z');
  Lit := 'literal';
  Result := Copy(A, 1, 3) + ' ' + B + ' ' + Fixed + ' ' + Lit;
end;
begin end.)");
  char dir[MAX_PATH];
  UINT n = GetWindowsDirectoryA(dir, MAX_PATH);
  EXPECT_EQ(std::string(dir, n), r.CallStringFunction("WinDir", {}, true, ""));
  // A shows the written characters, while B, the constant and the later use of the same literal
  // keep their text. A call that wrote straight into shared characters would change one of the
  // last three words.
  EXPECT_EQ("xxx abcdef constant literal", r.CallStringFunction("Shared", {}, true, ""));
}

TEST(ScriptRunner, DllsTakeAndReturnInt64) {
  TScriptRunner r;
  // The values do not fit into 32 bits, and an Integer stands between the two Int64 arguments, so
  // a wrongly sized argument would shift those after it.
  LoadDllScript(r, R"(
function AddInt64(A: Int64; B: Integer; C: Int64): Int64; external 'AddInt64@{test}\scripttest.dll stdcall';
procedure NegateInt64(var V: Int64); external 'NegateInt64@{test}\scripttest.dll stdcall';
function Run: String;
var V: Int64;
begin
  V := 5000000000;
  NegateInt64(V);
  Result := IntToStr(AddInt64(4294967296 * 3, 7, 1)) + ' ' + IntToStr(V);
end;
begin end.)");
  // 4294967296 * 3 is 12884901888, and adding 7 and 1 gives 12884901896. If the upper half were
  // lost, only 8 would remain.
  EXPECT_EQ("12884901896 -5000000000", r.CallStringFunction("Run", {}, true, ""));
}

TEST(ScriptRunner, DllPathsMayHaveBlanks) {
  std::string dir = TestDir() + "\\dll folder with blanks";
  // The result is ignored because the folder may remain from an earlier run. The copy below
  // overwrites an existing file for the same reason, and its success is what counts.
  CreateDirectoryA(dir.c_str(), nullptr);
  ASSERT_TRUE(CopyFileA((TestDir() + "\\scripttest.dll").c_str(), (dir + "\\script test.dll").c_str(), FALSE));
  TScriptRunner r;
  // The blanks in the path must not be taken for the ones that separate the options. With
  // delayload the DLL is first loaded by the call in Run, so the path has to be kept whole until
  // then.
  LoadDllScript(r, R"(
function AddInts(A, B: Integer): Integer; external 'AddInts@{test}\dll folder with blanks\script test.dll stdcall delayload';
function Run: Integer;
begin
  Result := AddInts(20, 22);
end;
begin end.)");
  EXPECT_EQ(42, r.CallIntegerFunction("Run", {}, true, 0));
}

TEST(ScriptRunner, AFaultInADllIsAScriptException) {
  TScriptRunner r;
  // The same fault is met twice: Caught handles it in the script and returns the message, while
  // Uncaught lets it leave the call.
  LoadDllScript(r, R"(
function WriteToNull(V: Integer): Integer; external 'WriteToNull@{test}\scripttest.dll stdcall';
function Caught: String;
begin
  try
    WriteToNull(1);
    Result := 'not reached';
  except
    Result := GetExceptionMessage;
  end;
end;
procedure Uncaught;
begin
  WriteToNull(2);
end;
begin end.)");
  std::string caught = r.CallStringFunction("Caught", {}, true, "");
  EXPECT_EQ(0u, caught.find("Access violation at address ")) << caught;
  // The message also names the imported function; the addresses and the path after "@" are not
  // compared.
  EXPECT_NE(std::string::npos, caught.find("in DLL function WriteToNull@")) << caught;
  // uncaught it leaves the call as an engine exception; the process goes on and can call again
  std::string e = ErrorOf([&] { r.CallProcedure("Uncaught", {}, true); });
  EXPECT_EQ(0u, e.find("Runtime Error (at ")) << e;
  EXPECT_NE(std::string::npos, e.find("Access violation")) << e;
  EXPECT_EQ(0u, r.CallStringFunction("Caught", {}, true, "").find("Access violation"));
}

}  // namespace
