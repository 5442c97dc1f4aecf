// The support functions on Win32, through the engine's own binding and a
// TScriptRunner: every declared function is bound (the runner refuses to
// start otherwise), none answers "Could not call proc", and the case scripts
// of cases/*.pas run under Wine against the real system (registry, INI files,
// files, processes, versions).
#include <gtest/gtest.h>

#include <windows.h>

#include <objbase.h>

#include <filesystem>
#include <regex>
#include <set>

#include "ScriptCaseFile.h"
#include "script/ScriptFunctions.h"  // before the script library's headers: it undoes windows.h's "pascal"
#include "TestScriptHost.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "pascal/Compiler.h"
#include "scriptapi/ScriptDeclarations.h"
#include "scriptapi/ScriptFunctionTable.h"

using namespace orvo;
using namespace orvo::testing_cases;
using orvo::testing_host::TTestScriptHost;

namespace {

std::string ExeDir() {
  char buf[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
  std::string p(buf, n);
  return p.substr(0, p.find_last_of('\\'));
}

std::string Compile(const std::string& source, const std::string& name) {
  pascal::TCompileResult r = pascal::CompileScript(source, name, scriptapi::ScriptDeclarations());
  if (!r.Ok()) throw Exception(r.errors[0]);
  return r.code;
}

TEST(ScriptFunctionBinding, EveryDeclaredFunctionHasAnImplementation) {
  auto host = std::make_shared<TTestScriptHost>();
  TScriptRunner runner;
  EXPECT_EQ(std::vector<std::string>{}, scriptapi::UnboundScriptFunctions(runner.Runtime(), EngineScriptImplementations(host)));
  EXPECT_NO_THROW(RegisterScriptFunctions(runner, host));
}

TEST(ScriptFunctionBinding, TheRunnerRefusesToStartWithoutAnImplementation) {
  auto host = std::make_shared<TTestScriptHost>();
  scriptapi::TScriptImplementations impls = EngineScriptImplementations(host);
  impls.erase("REGWRITESTRINGVALUE");
  TScriptRunner runner;
  try {
    scriptapi::BindScriptFunctions(runner.Runtime(), impls, {});
    FAIL() << "bound without RegWriteStringValue";
  } catch (const Exception& e) {
    EXPECT_EQ("The script runner cannot start: no implementation of REGWRITESTRINGVALUE", e.Message());
  }
}

// Arguments for a probe call of a declaration: nonexistent paths for strings,
// zero for numbers, False for Booleans, a variable for var parameters.
std::string ProbeCall(const std::string& decl, std::string& vars) {
  std::string name = pascal::DeclarationName(decl);
  size_t open = decl.find('('), close = decl.rfind(')');
  std::string args;
  if (open != std::string::npos && close != std::string::npos && close > open) {
    std::string params = decl.substr(open + 1, close - open - 1);
    size_t start = 0;
    int n = 0;
    while (start < params.size()) {
      size_t semi = params.find(';', start);
      std::string group = params.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
      start = semi == std::string::npos ? params.size() : semi + 1;
      bool isVar = group.find("var ") != std::string::npos;
      size_t colon = group.find(':');
      std::string type = group.substr(colon + 1);
      type.erase(0, type.find_first_not_of(' '));
      size_t names = std::count(group.begin(), group.begin() + colon, ',') + 1;
      for (size_t k = 0; k < names; ++k) {
        std::string a;
        if (isVar) {
          a = "V" + std::to_string(n++);
          vars += "  " + a + ": " + type + ";\n";
        } else if (type == "String") a = "'x:\\orvo-probe'";
        else if (type == "Boolean") a = "False";
        else if (type == "Char") a = "#0";
        else if (type == "TArrayOfString") a = "Arr";
        else if (type == "TMsgBoxType" || type == "TExecWait" || type == "TShellFolderID" || type == "TSetupMessageID")
          a = type + "(0)";
        else a = "0";
        args += (args.empty() ? "" : ", ") + a;
      }
    }
  }
  return name + (args.empty() ? "" : "(" + args + ")");
}

// Calls every declared function once (in the uninstaller without forms, so
// the mode rules answer first where they apply) and checks that no call ends
// in "Could not call proc". Functions that would show a dialog, wait, or
// change the machine outside the test's reach are bound (see above) but not
// called here.
TEST(ScriptFunctionBinding, NoDeclaredFunctionAnswersCouldNotCallProc) {
  const std::set<std::string> notCalled = {"BROWSEFORFOLDER", "GETOPENFILENAME", "RESTARTREPLACE",
                                           "INCREMENTSHAREDCOUNT", "DECREMENTSHAREDCOUNT", "UNREGISTERFONT",
                                           "BEEP", "SENDBROADCASTMESSAGE", "POSTBROADCASTMESSAGE",
                                           "SENDBROADCASTNOTIFYMESSAGE", "ABORT", "DELAYDELETEFILE"};
  int called = 0;
  for (const scriptapi::TScriptFunction& f : scriptapi::ScriptFunctionTable()) {
    const std::string upper = scriptapi::ScriptFunctionName(f);
    if (notCalled.count(upper)) continue;
    std::string vars = "  Arr: TArrayOfString;\n";
    std::string call = ProbeCall(f.decl, vars);
    std::string src = "procedure Probe;\nvar\n" + vars + "begin\n  " + call + ";\nend;\nbegin end.\n";
    auto host = std::make_shared<TTestScriptHost>();
    host->mode = scriptapi::TScriptModeState{true, false, false};
    TScriptRunner runner;
    RegisterScriptFunctions(runner, host);
    std::string code;
    ASSERT_NO_THROW(code = Compile(src, "probe.pas")) << src;
    runner.LoadScript(code, "");
    std::string error;
    try {
      runner.CallProcedure("Probe", {TScriptArg::Placeholder()}, true);
    } catch (const Exception& e) {
      error = e.Message();
    }
    EXPECT_EQ(std::string::npos, error.find("Could not call proc")) << call << ": " << error;
    ++called;
  }
  EXPECT_GT(called, 170);
}

class Win32Case : public testing::TestWithParam<std::string> {};

TEST_P(Win32Case, Runs) {
  SetBuiltInSetupMessages();
  SetupMessages[msgErrorInternal] = "Internal error: %1";  // as in the English messages
  CoInitialize(nullptr);  // as the engine does at start (shell links)
  const TScriptCase expect = ReadScriptCase(std::string(ORVO_SCRIPT_FUNCTION_CASES) + "/" + GetParam());
  auto host = std::make_shared<TTestScriptHost>();
  if (expect.mode == "uninstall") host->mode = {true, false, false};
  else if (expect.mode == "wizard") host->mode = {false, true, true};
  host->tempDir = ExeDir() + "\\cases-tmp\\" + ScriptCaseName(GetParam());
  std::filesystem::remove_all(host->tempDir);
  std::filesystem::create_directories(host->tempDir);
  host->self = host->tempDir + "\\self.exe";
  host->answers = {6, 7};
  TScriptRunner runner;
  RegisterScriptFunctions(runner, host);
  runner.LoadScript(Compile(expect.source, GetParam()), "");
  std::string error;
  try {
    runner.CallProcedure("Main", {TScriptArg::Placeholder()}, true);
  } catch (const Exception& e) {
    error = e.Message();
  }
  if (expect.runtimeError.empty()) {
    EXPECT_EQ("", error);
  } else {
    // "Runtime Error (at P:Q):" and two line breaks before the text
    std::smatch m;
    ASSERT_TRUE(std::regex_match(error, m, std::regex("Runtime Error \\(at [0-9]+:[0-9]+\\):\r\n\r\n([^]*)"))) << error;
    EXPECT_EQ(expect.runtimeError, m[1].str());
  }
  for (const std::string& b : host->boxes) host->log.push_back("box: " + b);
  if (!host->extracted.empty()) host->log.push_back("extracted: " + host->extracted);
  EXPECT_EQ(expect.output, host->log);
}

INSTANTIATE_TEST_SUITE_P(Cases, Win32Case, testing::ValuesIn(ScriptCaseFiles(ORVO_SCRIPT_FUNCTION_CASES)),
                         [](const testing::TestParamInfo<std::string>& i) { return ScriptCaseName(i.param); });

}  // namespace
