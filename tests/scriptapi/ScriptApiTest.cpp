// The declaration table natively: every declaration compiles, names are unique
// and the families come in registration order, the mode rules give message 54's
// texts, and the portable support functions run the case scripts.
#include <gtest/gtest.h>

#include <set>

#include "ScriptCaseFile.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "pascal/Compiler.h"
#include "pascal/Runtime.h"
#include "scriptapi/PortableScriptFunctions.h"
#include "scriptapi/ScriptBinding.h"
#include "scriptapi/ScriptDeclarations.h"
#include "scriptapi/ScriptFunctionTable.h"
#include "scriptapi/ScriptVersionTest.h"

using namespace orvo;
using namespace orvo::scriptapi;
using namespace orvo::testing_cases;

namespace {

// The tests check the script function and class tables three ways: by compiling generated scripts
// against the declarations, by walking the rows of ScriptFunctionTable, and by running case files
// in a real runtime. In a case run, control goes from the portable implementations through
// BindScriptFunctions into a runtime, whose declarations then serve to compile the script before
// it is loaded and its Main called. The mode, version and date tests call the support functions
// directly with fixed inputs. Tests that reach the message table put the text they compare there
// first.
TEST(ScriptDeclarations, EveryDeclarationCompiles) {
  // A script that names every class and calls nothing still compiles the whole
  // prelude, every class and every function declaration.
  std::string src = "var\n";
  // The counter gives each class its own variable, V0, V1 and so on, so a failure cannot come from
  // a duplicate identifier.
  int n = 0;
  for (const auto& c : ScriptClassDeclarations()) src += "  V" + std::to_string(n++) + ": " + c.name + ";\n";
  src += "begin end.\n";
  pascal::TCompileResult r = pascal::CompileScript(src, "all.pas", ScriptDeclarations());
  // The text after << is evaluated only when the assertion fails, so errors[0] is not read from an
  // empty list.
  ASSERT_TRUE(r.Ok()) << r.errors[0];
}

TEST(ScriptDeclarations, EveryFunctionCanBeCalledByItsDeclaredName) {
  // Each function referenced as a procedure value would need its exact
  // signature; instead check that a call with the wrong argument count is an
  // error naming the function's parameters, which proves the name is declared.
  for (const TScriptFunction& f : ScriptFunctionTable()) {
    std::string name = pascal::DeclarationName(f.decl);
    // The call stands in a procedure that nobody calls. The script is compiled and not run, so the
    // meaningless arguments reach no function.
    std::string src = "procedure P;\nbegin\n  " + name + "(1, 2, 3, 4, 5, 6, 7, 8, 9, 10);\nend;\nbegin end.\n";
    pascal::TCompileResult r = pascal::CompileScript(src, "call.pas", ScriptDeclarations());
    // A fatal check, because the next line reads errors[0], which exists only if compiling failed.
    ASSERT_FALSE(r.Ok()) << name;
    // Any first error other than an unknown identifier passes, so this proves that the name is
    // declared and says nothing about the wording of the parameter error.
    EXPECT_EQ(std::string::npos, r.errors[0].find("Unknown identifier")) << name << ": " << r.errors[0];
  }
}

TEST(ScriptFunctionTable, HoldsTheSupportFunctionsOnceInFamilyOrder) {
  std::set<std::string> names;
  int lastFamily = 0, support = 0;
  for (const TScriptFunction& f : ScriptFunctionTable()) {
    std::string name = ScriptFunctionName(f);
    // insert reports false in second when the name is already in the set, which is how a duplicate
    // row shows up.
    EXPECT_TRUE(names.insert(name).second) << "twice: " << name;
    // Families may repeat but not go back: 1, 1, 2 passes, while 2, 1 fails at the second row.
    // Rows of one family must therefore stay together.
    EXPECT_GE(f.family, lastFamily) << name;
    lastFamily = f.family;
    if (f.family != kRunnerFamily) ++support;
    // Compares addresses, so the lookup must return this very row of the table. The loop variable
    // has to stay a reference for that; the address of a copy would never match.
    EXPECT_EQ(&f, FindScriptFunction(name));
  }
  // Rows of the runner family are left out of this count. Adding or removing a support function
  // means changing the number here.
  EXPECT_EQ(184, support);
  EXPECT_EQ(nullptr, FindScriptFunction("NOSUCHFUNCTION"));
}

TEST(ScriptFunctionTable, PortableRowsHavePortableImplementations) {
  auto ctx = std::make_shared<TPortableScriptContext>();
  ctx->log = [](const std::string&) {};
  ctx->hasWindowsVersion = true;
  TScriptImplementations impls;
  AddPortableScriptFunctions(impls, ctx);
  for (const TScriptFunction& f : ScriptFunctionTable()) {
    std::string name = ScriptFunctionName(f);
    // The equality works in both directions: a row marked portable without an implementation
    // fails, and so does an implementation whose row is not marked.
    EXPECT_EQ(f.portable, impls.count(name) == 1) << name;
  }
}

struct TModeCase {
  const char* name;
  TScriptModeState state;
  // The expected text, or an empty string when the call is allowed in that state.
  const char* detail;
};

TEST(ScriptModeRules, GiveTheTextsOfMessage54) {
  // The first flag is set only in the uninstall state. The other two are set together in
  // setupWizard and clear elsewhere, so no case here tells them apart.
  const TScriptModeState setupNoWizard{false, false, false}, setupWizard{false, true, true},
      uninstall{true, false, false};
  // WIZARDDIRVALUE shows the precedence: in the uninstall state the wizard flags are clear too,
  // yet the text is the one about Uninstall and not the one about WizardForm. WIZARDFORM itself
  // gives the WizardForm text even during Uninstall.
  const TModeCase cases[] = {
      {"WIZARDDIRVALUE", uninstall, "Cannot call \"WIZARDDIRVALUE\" function during Uninstall"},
      {"WIZARDDIRVALUE", setupNoWizard, "An attempt was made to access WizardForm before it has been created"},
      {"WIZARDDIRVALUE", setupWizard, ""},
      {"UNINSTALLSILENT", setupWizard, "Cannot call \"UNINSTALLSILENT\" function during Setup"},
      {"UNINSTALLSILENT", uninstall, ""},
      {"EXTRACTTEMPORARYFILE", uninstall, "Cannot call \"EXTRACTTEMPORARYFILE\" function during Uninstall"},
      {"EXTRACTTEMPORARYFILE", setupNoWizard, ""},
      {"WIZARDFORM", uninstall, "An attempt was made to access WizardForm before it has been created"},
      {"WIZARDFORM", setupWizard, ""},
      {"MAINFORM", setupNoWizard, "An attempt was made to access MainForm before it has been created"},
      {"MAINFORM", setupWizard, ""},
      {"CREATEINPUTQUERYPAGE", uninstall, "Cannot call \"CREATEINPUTQUERYPAGE\" function during Uninstall"},
      {"SCALEX", uninstall, ""},
      {"CREATECUSTOMFORM", uninstall, ""},
      {"WIZARDSILENT", setupNoWizard, ""},
      {"CURRENTFILENAME", uninstall, "Cannot call \"CURRENTFILENAME\" function during Uninstall"},
      {"ISCOMPONENTSELECTED", uninstall, "Cannot call \"ISCOMPONENTSELECTED\" function during Uninstall"},
      {"REGWRITESTRINGVALUE", uninstall, ""},
  };
  for (const TModeCase& c : cases) {
    const TScriptFunction* f = FindScriptFunction(c.name);
    // Stops the test before the null row would be dereferenced below.
    ASSERT_NE(nullptr, f) << c.name;
    EXPECT_EQ(c.detail, ScriptModeViolation(*f, c.name, c.state)) << c.name;
  }
}

TEST(ScriptModeRules, RaiseMessage54) {
  SetBuiltInSetupMessages();
  // Set after the built-in messages are put in place, so that the text compared below is this one,
  // with %1 replaced by the detail.
  SetupMessages[msgErrorInternal] = "Internal error: %1";
  const TScriptFunction* f = FindScriptFunction("WIZARDDIRVALUE");
  try {
    CheckScriptModeRule(*f, "WIZARDDIRVALUE", TScriptModeState{true, false, false});
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ("Internal error: Cannot call \"WIZARDDIRVALUE\" function during Uninstall", e.Message());
  }
}

TEST(ScriptBinding, RefusesToStartWhenAFunctionHasNoImplementation) {
  pascal::TScriptRuntime rt;
  TScriptImplementations impls;
  // No log, clock or Windows version is set, since this test binds functions and runs no script.
  auto ctx = std::make_shared<TPortableScriptContext>();
  AddPortableScriptFunctions(impls, ctx);
  EXPECT_FALSE(UnboundScriptFunctions(rt, impls).empty());
  try {
    // The default options carry no handler for missing functions, unlike those of PortableCase, so
    // binding must throw instead of leaving gaps.
    BindScriptFunctions(rt, impls, TScriptBindOptions{});
    FAIL() << "bound although functions have no implementation";
  } catch (const Exception& e) {
    EXPECT_NE(std::string::npos, e.Message().find("REGWRITESTRINGVALUE")) << e.Message();
    // Position 0 means that the message starts with this text; the missing names follow it.
    EXPECT_EQ(0u, e.Message().find("The script runner cannot start: no implementation of ")) << e.Message();
  }
}

struct TVersionCase {
  const char* min;
  const char* below;
  bool nt;
  uint32_t version;
  uint16_t sp;
  // As the cases below show, 0 means install, 1 that the minimum for this kind of Windows is 0, 2
  // that the system is older than the minimum, 3 that it has reached the upper bound, and 4 that
  // one of the two strings cannot be parsed.
  int result;
};

TEST(ScriptVersionTest, ParsesBothVersionsAndTests) {
  TSetupVersionData v;
  ASSERT_TRUE(ParseVersionPair("4.1,5.0", v));
  // The minor number is read as two decimal places: "4.1" means 4.10, while "4.01" below means
  // 4.1. The part before the comma goes to WinVersion, the part after it to NTVersion.
  EXPECT_EQ(MakeWindowsVersion(4, 10), v.WinVersion);
  EXPECT_EQ(MakeWindowsVersion(5, 0), v.NTVersion);
  ASSERT_TRUE(ParseVersionPair(" 4.01.1998 , 5.01SP3 ", v));
  EXPECT_EQ(MakeWindowsVersion(4, 1, 1998), v.WinVersion);
  EXPECT_EQ(MakeWindowsVersion(5, 1), v.NTVersion);
  // The service pack number sits in the high byte, so SP3 becomes 0x300.
  EXPECT_EQ(0x300, v.NTServicePack);
  ASSERT_TRUE(ParseVersionPair("0,6", v));
  EXPECT_EQ(0u, v.WinVersion);
  EXPECT_EQ(MakeWindowsVersion(6, 0), v.NTVersion);
  // Among the limits tried are a major number of 256, a minor number of three digits, a build of
  // 65536 and a service pack of 256. A service pack is also refused in the first half, and neither
  // half may be empty.
  for (const char* bad : {"5.1sp2,5.0", "4.1", "4.,5.0", "4.1,5.0.", "256,5.0", "4.100,5.0", "4.1,5.0.65536",
                          "4.1,5.0sp256", "4.1,x", "4.1,5.0sp", ",5.0"})
    EXPECT_FALSE(ParseVersionPair(bad, v)) << bad;

  // The nt flag picks the half that is compared: 4.10.2222 without NT is held against "4.1", and
  // 5.1.2600 with NT against "5.0". With equal versions the service pack decides, so 0x200 is too
  // old for "5.01sp3". An upper bound of 0 sets no limit.
  const TVersionCase cases[] = {
      {"4.1,5.0", "0,0", true, MakeWindowsVersion(5, 1, 2600), 0x200, 0},
      {"4.1,5.0", "0,0", false, MakeWindowsVersion(4, 10, 2222), 0, 0},
      {"4.1,0", "0,0", true, MakeWindowsVersion(5, 1, 2600), 0, 1},
      {"4.1,6.0", "0,0", true, MakeWindowsVersion(5, 1, 2600), 0, 2},
      {"4.1,5.0", "0,5.01", true, MakeWindowsVersion(5, 1, 2600), 0, 3},
      {"4.1,5.01sp3", "0,0", true, MakeWindowsVersion(5, 1, 2600), 0x200, 2},
      {"5.1sp2,5.0", "0,0", true, MakeWindowsVersion(5, 1, 2600), 0x200, 4},
      {"4.1,5.0", "oops", true, MakeWindowsVersion(5, 1, 2600), 0, 4},
  };
  for (const TVersionCase& c : cases) {
    TWindowsVersionInfo sys{c.version, c.sp, c.nt};
    EXPECT_EQ(c.result, ScriptInstallOnThisVersion(c.min, c.below, sys)) << c.min << " / " << c.below;
  }
}

TEST(FormatDateTime, WritesThePatternsTokens) {
  // The fields are year, month, day, weekday, hour, minute, second and millisecond; weekday 4 is
  // the Thursday expected below.
  TLocalTime t{2024, 3, 7, 4, 15, 5, 9, 42};
  TDateTimeNames names;
  EXPECT_EQ("2024/03/07 15:05:09", FormatDateTime("yyyy/mm/dd hh:nn:ss", t, names));
  // The ampm token switches h to the 12-hour clock, so hour 15 is written as 3.
  EXPECT_EQ("7.3.24 3:05 PM", FormatDateTime("d.m.yy h:nn ampm", t, names));
  // Right after hh, mm means minutes and gives 05, whereas mmmm is the month's name. Quoted text
  // is copied as it stands.
  EXPECT_EQ("Thu, March 7 at 15:05", FormatDateTime("ddd, mmmm d 'at' hh:mm", t, names));
  EXPECT_EQ("042 p", FormatDateTime("zzz a/p", t, names));
  names.dateSeparator = '-';
  // The pattern ddddd stands for the short date, which takes its separator from names.
  EXPECT_EQ("3-7-2024", FormatDateTime("ddddd", t, names));
}

// The cases run with a fixed clock, Windows XP SP2 and a log into a vector.
class PortableCase : public testing::TestWithParam<std::string> {};

// Each parameter is a file name in the case directory. Output and error are collected while Main
// runs and compared afterwards, so lines logged before an expected runtime error count as well.
TEST_P(PortableCase, Runs) {
  const TScriptCase expect = ReadScriptCase(std::string(ORVO_SCRIPTAPI_CASES) + "/" + GetParam());
  std::vector<std::string> output;
  auto ctx = std::make_shared<TPortableScriptContext>();
  ctx->log = [&](const std::string& s) { output.push_back(s); };
  ctx->hasWindowsVersion = true;
  ctx->windowsVersion = TWindowsVersionInfo{MakeWindowsVersion(5, 1, 2600), 0x200, true};
  ctx->now = [] { return TLocalTime{2024, 3, 7, 4, 15, 5, 9, 42}; };
  TScriptImplementations impls;
  AddPortableScriptFunctions(impls, ctx);
  TScriptBindOptions options;
  // Functions without a portable implementation get a handler that throws when called. Binding
  // then succeeds, and a case can declare or mention such functions as long as it does not reach
  // them.
  options.missing = [](const TScriptFunction&, const std::string& name) -> pascal::TNativeHandler {
    // The name is captured by copy because the handler outlives the reference passed in here.
    return [name](pascal::TNativeCall&) -> bool { throw Exception(name + " needs Windows"); };
  };
  pascal::TScriptRuntime rt;
  BindScriptFunctions(rt, impls, options);
  pascal::TCompileResult res = pascal::CompileScript(expect.source, GetParam(), rt.Declarations());
  ASSERT_TRUE(res.Ok()) << res.errors[0];
  rt.Load(res.code);
  // Ends a case that loops forever with an error instead of hanging the test run.
  rt.SetStepLimit(10'000'000);
  int main = rt.FindProc("Main");
  ASSERT_GE(main, 0);
  std::string error;
  try {
    // Only EScriptError is taken as the case's result; another exception type leaves the test body
    // and fails the test.
    rt.Call(main, {});
  } catch (const pascal::EScriptError& e) {
    error = e.Message();
  }
  // An empty runtimeError means that Main must end normally, so an unexpected error fails here
  // with its text.
  EXPECT_EQ(expect.runtimeError, error);
  EXPECT_EQ(expect.output, output);
}

// Test names may hold letters, digits and underscores, so a file "a-b.pas" runs as a_b. Two files
// whose names differ only in replaced characters would get the same test name, which GoogleTest
// rejects.
INSTANTIATE_TEST_SUITE_P(Cases, PortableCase, testing::ValuesIn(ScriptCaseFiles(ORVO_SCRIPTAPI_CASES)),
                         [](const testing::TestParamInfo<std::string>& i) { return ScriptCaseName(i.param); });

}  // namespace
