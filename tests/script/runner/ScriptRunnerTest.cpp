// TScriptRunner: calls by name with the four argument kinds, defaults and
// must-exist, error rethrowing with the "Runtime Error" prefix, and DLL imports
// (with DllNameHook, delay loading, UnloadDLL and DLLGetLastError) under Wine.
#include <gtest/gtest.h>

#include <stdexcept>

#include "pascal/Compiler.h"
#include "script/ScriptRunner.h"

using namespace orvo;

namespace {

// Compiles src against what the runner registered and loads it.
void Load(TScriptRunner& r, const std::string& src, bool debug = false) {
  pascal::TCompileResult c = pascal::CompileScript(src, "test.pas", r.Runtime().Declarations());
  ASSERT_TRUE(c.Ok()) << c.errors[0];
  r.LoadScript(c.code, debug ? c.debugInfo : std::string());
}

std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "(no error)";
}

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
  EXPECT_TRUE(r.HasFunction("initializesetup"));
  EXPECT_FALSE(r.HasFunction("ShouldSkipPage"));
  EXPECT_TRUE(r.CallBooleanFunction("InitializeSetup", {TScriptArg::Placeholder()}, false, false));
  EXPECT_TRUE(r.CallBooleanFunction("NextButtonClick", {TScriptArg::Int(1)}, false, true));
  EXPECT_FALSE(r.CallBooleanFunction("NextButtonClick", {TScriptArg::Int(5)}, false, true));
  // a missing optional event gives the default
  EXPECT_TRUE(r.CallBooleanFunction("BackButtonClick", {TScriptArg::Int(1)}, false, true));
  EXPECT_EQ(7, r.CallIntegerFunction("Missing", {}, false, 7));
  EXPECT_EQ(42, r.CallIntegerFunction("GetCustomSetupExitCode", {TScriptArg::Placeholder()}, false, 0));
  for (int page : {1, 2}) {
    bool cancel = true, confirm = true;
    r.CallProcedure("CancelButtonClick", {TScriptArg::Int(page), TScriptArg::BoolRef(cancel), TScriptArg::BoolRef(confirm)}, false);
    EXPECT_EQ(page == 1, cancel);
    EXPECT_FALSE(confirm);
  }
  TScriptArgs memo = {TScriptArg::Str("      "), TScriptArg::Str("\r\n"), TScriptArg::Str("user"), TScriptArg::Str("dir")};
  for (int i = 0; i < 4; ++i) memo.push_back(TScriptArg::Str(""));
  EXPECT_EQ("user\r\n      dir", r.CallStringFunction("UpdateReadyMemo", memo, true, ""));
}

TEST(ScriptRunner, ReportsErrorsAsTheEngineDoes) {
  TScriptRunner r;
  Load(r, kEvents);
  EXPECT_EQ("Script error: Could not call proc", ErrorOf([&] { r.CallProcedure("DeleteHistory", {}, true); }));
  TScriptArg odd;
  odd.kind = TScriptArg::kDouble;
  EXPECT_EQ("TScriptRunner.SetPSExecParameters: Invalid type", ErrorOf([&] { r.CallProcedure("Fail", {odd}, true); }));
  std::string crash = ErrorOf([&] { r.CallStringFunction("Crash", {TScriptArg::Str("x")}, true, ""); });
  EXPECT_EQ(0u, crash.find("Runtime Error (at ")) << crash;
  EXPECT_NE(std::string::npos, crash.find("):\r\n\r\nDivision by zero")) << crash;
  std::string custom = ErrorOf([&] { r.CallProcedure("Fail", {TScriptArg::Placeholder()}, true); });
  EXPECT_NE(std::string::npos, custom.find("):\r\n\r\ncustom failure")) << custom;
  // the silent abort keeps its class through the script
  EXPECT_THROW(r.CallProcedure("Stop", {}, true), EAbort);
}

TEST(ScriptRunner, ReportsForeignExceptionsByClassAndAddress) {
  TScriptRunner r;
  r.Runtime().RegisterFunction("procedure Explode;", [](pascal::TNativeCall&) -> bool { throw std::runtime_error("bad"); });
  Load(r, "procedure Go;\nbegin\n  Explode;\nend;\nbegin end.");
  std::string e = ErrorOf([&] { r.CallProcedure("Go", {}, true); });
  EXPECT_EQ(0u, e.find("Runtime Error (at 0:")) << e;
  EXPECT_NE(std::string::npos, e.find("):\r\n\r\nException \"std::exception\" at address ")) << e;
}

TEST(ScriptRunner, RefusesDamagedCode) {
  TScriptRunner r;
  EXPECT_NE("(no error)", ErrorOf([&] { r.LoadScript("OrvoPSC\x1a garbage", ""); }));
}

const char kDll[] = R"(
function AddInts(A, B: Integer): Integer; external 'AddInts@setup:scripttest.dll stdcall';
function IsPositive(A: Integer): Boolean; external 'IsPositive@scripttest.dll stdcall';
function TextLength(S: String): Integer; external 'TextLength@scripttest.dll stdcall';
procedure SetFlag(var Flag: Boolean; var Count: Integer); external 'SetFlag@scripttest.dll stdcall';
function Greeting: String; external 'Greeting@scripttest.dll stdcall';
function FailWithCode(Code: Integer): Integer; external 'FailWithCode@scripttest.dll stdcall';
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
  UnloadDLL('scripttest.dll');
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
  r.DllNameHook = [&](std::string& name, bool& delayLoad) {
    seen.push_back(name);
    if (name.rfind("setup:", 0) == 0) name = name.substr(6);
    if (name.rfind("files:", 0) == 0) {  // as in the uninstaller: never bound unless called
      name.clear();
      delayLoad = true;
    }
  };
  Load(r, kDll);
  EXPECT_EQ("42 TrueFalse 4 True42 hello from dll 1234 2", r.CallStringFunction("Run", {}, true, ""));
  ASSERT_EQ(7u, seen.size());
  EXPECT_EQ("setup:scripttest.dll", seen[0]);
  std::string err = ErrorOf([&] { r.CallIntegerFunction("CallMissing", {}, true, 0); });
  EXPECT_NE(std::string::npos, err.find("Cannot import")) << err;
}

TEST(ScriptRunner, FailsToLoadWhenAnImmediateImportIsMissing) {
  TScriptRunner r;
  pascal::TCompileResult c = pascal::CompileScript("function Nope: Integer; external 'Nope@scripttest.dll stdcall';\nbegin\nend.",
                                                   "test.pas", r.Runtime().Declarations());
  ASSERT_TRUE(c.Ok()) << c.errors[0];
  EXPECT_EQ("Cannot import dll:Nope@scripttest.dll", ErrorOf([&] { r.LoadScript(c.code, ""); }));
}

}  // namespace
