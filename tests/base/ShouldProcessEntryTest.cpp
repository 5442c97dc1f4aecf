/*
 * Tests the decision whether an install entry applies, and the procedures run before and after it.
 * Component, task and language expressions are evaluated first, and the Check function is called
 * only if they allow the entry. FakeSession stands in for the running setup: it answers from its
 * fields and records calls, parameters, shown errors and current file names, which the tests then
 * compare. Errors in name expressions are raised to the caller, while a failing Check or procedure
 * is shown through the session.
 */
#include "base/ShouldProcessEntry.h"

#include <gtest/gtest.h>

#include "base/Exception.h"

namespace orvo {
namespace {

// A session that records what the conditions asked of it.
struct FakeSession : TEntryConditionSession {
  std::string language = "english";
  // False makes the session report that it has no script support, which turns a Check or an
  // install procedure into a shown error.
  bool codeRunner = true;
  std::set<std::string> trueFunctions;
  std::string throwFrom;  // a script function that raises
  std::vector<std::string> calls, shown, fileNames;
  // Filled together with calls, so args[i] holds the parameters of calls[i].
  std::vector<TExprParams> args;

  std::string ActiveLanguageName() const override { return language; }
  bool HasCodeRunner() const override { return codeRunner; }
  bool RunBooleanFunction(const std::string& name, const TExprParams& params) override {
    calls.push_back(name);
    args.push_back(params);
    // The call is recorded before the throw, so a function that fails still appears in calls.
    if (name == throwFrom) throw Exception("Script failed");
    return trueFunctions.count(name) > 0;
  }
  void RunProcedure(const std::string& name, const TExprParams& params) override {
    calls.push_back(name);
    args.push_back(params);
    if (name == throwFrom) throw Exception("Procedure failed");
  }
  // Only "{app}" is expanded; other text comes back unchanged, which keeps the expected parameters
  // easy to predict.
  std::string ExpandConst(const std::string& text) override { return text == "{app}" ? "C:\\Program Files\\App" : text; }
  void ShowException(const std::exception& e) override { shown.push_back(ExceptionText(e)); }
  void SetCurrentFileName(const std::string& name) override { fileNames.push_back(name); }
};

TSimpleStringList List(std::initializer_list<const char*> names) {
  TSimpleStringList l;
  for (const char* n : names) l.Add(n);
  return l;
}

// withLists false passes null for both the component and the task list, which differs from passing
// an empty list.
struct EntryCase {
  TEntryConditions entry;
  bool withLists;
  bool expected;
};

TEST(ShouldProcessEntry, CombinesComponentsTasksLanguagesAndCheck) {
  TSimpleStringList comps = List({"Main", "Help"}), tasks = List({"desktopicon"});
  // The entry fields are components, tasks, languages and check. "main and not help" fails because
  // both components are selected, and "extra help" passes because one of the two is enough. The
  // same "extra" entry is refused with lists and accepted without them, since a null list switches
  // that condition off.
  const EntryCase cases[] = {
      {{"", "", "", ""}, true, true},
      {{"main", "", "", ""}, true, true},               // names compare without case
      {{"main and not help", "", "", ""}, true, false},
      {{"extra help", "", "", ""}, true, true},        // juxtaposition is "or"
      {{"extra", "", "", ""}, true, false},
      {{"extra", "", "", ""}, false, true},            // no component list: not applied
      {{"", "quicklaunch", "", ""}, true, false},
      {{"", "quicklaunch", "", ""}, false, true},
      {{"", "", "english", ""}, false, true},
      {{"", "", "german dutch", ""}, false, false},   // languages apply even without lists
      {{"main", "desktopicon", "ENGLISH", "IsOk"}, true, true},
      {{"main", "desktopicon", "ENGLISH", "NotOk"}, true, false},
  };
  for (const auto& c : cases) {
    FakeSession s;
    s.trueFunctions = {"IsOk"};
    EXPECT_EQ(ShouldProcessEntry(s, c.withLists ? &comps : nullptr, c.withLists ? &tasks : nullptr, c.entry), c.expected)
        << c.entry.components << "|" << c.entry.tasks << "|" << c.entry.languages << "|" << c.entry.check;
  }
}

TEST(ShouldProcessEntry, CheckRunsOnlyWhenTheListsAllowAndPassesItsParameters) {
  TSimpleStringList comps = List({"main"});
  FakeSession s;
  // "help" is not selected, so the result is settled before the script is asked, and calls stays
  // empty.
  EXPECT_FALSE(ShouldProcessEntry(s, &comps, nullptr, {"help", "", "", "MyCheck"}));
  EXPECT_TRUE(s.calls.empty());
  s.trueFunctions = {"MyCheck"};
  // The nested ExpandConstant is resolved through the session before MyCheck runs, and the doubled
  // quote stands for a single one. The four arguments arrive as string, string, integer and
  // boolean.
  EXPECT_TRUE(ShouldProcessEntry(s, &comps, nullptr, {"main", "", "", "MyCheck(ExpandConstant('{app}'), 'it''s', 3, false)"}));
  ASSERT_EQ(s.args.size(), 1u);
  EXPECT_EQ(s.args[0], (TExprParams{TExprParam::String("C:\\Program Files\\App"), TExprParam::String("it's"),
                                    TExprParam::Integer(3), TExprParam::Boolean(false)}));
}

TEST(ShouldProcessEntry, ErrorsInNameExpressionsRaiseExpressionErrors) {
  TSimpleStringList comps = List({"main"});
  FakeSession s;
  try {
    // Names in a component expression take no parameters, so the bracket itself is the invalid
    // token.
    ShouldProcessEntry(s, &comps, nullptr, {"main(1)", "", "", ""});
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Internal error: Expression error 'Invalid token '(' found.'");
  }
  // The active language already matches, yet the broken rest of the expression is still an error.
  // Both lists are null, so only the language part can raise it.
  EXPECT_THROW(ShouldProcessEntry(s, nullptr, nullptr, {"", "", "english &", ""}), Exception);
}

TEST(ShouldProcessEntry, FailingChecksAreShownAndSkipTheEntry) {
  struct Case {
    const char* check;
    bool codeRunner;
    const char* shown;
  };
  // An exception from the script is wrapped in the expression error text and gains a full stop.
  // "true" is refused where a function name is expected, and IsOk would pass but for the missing
  // CodeRunner.
  const Case cases[] = {
      {"true", true, "Internal error: Expression error 'Invalid token 'true' found.'"},
      {"Boom", true, "Internal error: Expression error 'Script failed.'"},
      {"IsOk", false, "Internal error: \"Check\" parameter with no CodeRunner"},
  };
  for (const auto& c : cases) {
    FakeSession s;
    s.codeRunner = c.codeRunner;
    s.trueFunctions = {"IsOk"};
    s.throwFrom = "Boom";
    // The failure does not reach the caller: the entry is skipped and exactly one message is
    // shown.
    EXPECT_FALSE(ShouldProcessEntry(s, nullptr, nullptr, {"", "", "", c.check})) << c.check;
    EXPECT_EQ(s.shown, std::vector<std::string>{c.shown}) << c.check;
  }
}

TEST(ShouldProcessEntry, Variants) {
  FakeSession s;
  s.trueFunctions = {"IsOk"};
  // File entries: option 19 skips always; IgnoreCheck drops the Check; DestName is current meanwhile.
  EXPECT_FALSE(ShouldProcessFileEntry(s, nullptr, nullptr, {}, true, "C:\\a.txt", false));
  EXPECT_FALSE(ShouldProcessFileEntry(s, nullptr, nullptr, {"", "", "", "NotOk"}, false, "C:\\a.txt", false));
  // The name is set before the Check runs and cleared after it. The entry skipped by its option
  // adds nothing to the record, so only the second call's pair appears.
  EXPECT_EQ(s.fileNames, (std::vector<std::string>{"C:\\a.txt", ""}));
  EXPECT_TRUE(ShouldProcessFileEntry(s, nullptr, nullptr, {"", "", "", "NotOk"}, false, "C:\\a.txt", true));
  // Run entries.
  using M = TSetupInstallMode;
  // The first flag skips the entry in both silent modes, the second skips it in normal mode.
  EXPECT_FALSE(ShouldProcessRunEntry(s, nullptr, nullptr, {}, true, false, M::Silent));
  EXPECT_FALSE(ShouldProcessRunEntry(s, nullptr, nullptr, {}, true, false, M::VerySilent));
  EXPECT_TRUE(ShouldProcessRunEntry(s, nullptr, nullptr, {}, true, false, M::Normal));
  EXPECT_FALSE(ShouldProcessRunEntry(s, nullptr, nullptr, {}, false, true, M::Normal));
  EXPECT_TRUE(ShouldProcessRunEntry(s, nullptr, nullptr, {}, false, true, M::Silent));
  // Icon entries.
  TSimpleStringList tasks = List({"desktopicon"});
  // With the flag set, an entry that names no task is skipped. Naming a selected task, or a false
  // flag, lets it through.
  EXPECT_FALSE(ShouldProcessIconEntry(s, nullptr, &tasks, true, {}));
  EXPECT_TRUE(ShouldProcessIconEntry(s, nullptr, &tasks, true, {"", "desktopicon", "", ""}));
  EXPECT_TRUE(ShouldProcessIconEntry(s, nullptr, &tasks, false, {}));
}

TEST(ProcessBeforeAfterInstall, RunsTheProcedureAndShowsEveryFailure) {
  struct Case {
    const char* text;
    bool codeRunner;
    std::vector<std::string> calls, shown;
  };
  // In "ProcA ProcB" the first procedure has already run when the leftover token is found, so
  // there is both a call and an error. An exception from the procedure is shown with its own text,
  // unlike one from a Check function, which is wrapped.
  const Case cases[] = {
      {"", true, {}, {}},
      {"ProcA('x', ExpandConstant('{app}'))", true, {"ProcA"}, {}},
      {"ProcA ProcB", true, {"ProcA"}, {"Internal error: Expression error 'Invalid token 'ProcB' found.'"}},
      {"Boom", true, {"Boom"}, {"Procedure failed"}},
      {"ProcA", false, {}, {"Internal error: \"BeforeInstall\" or \"AfterInstall\" parameter with no CodeRunner"}},
  };
  for (const auto& c : cases) {
    FakeSession s;
    s.codeRunner = c.codeRunner;
    s.throwFrom = "Boom";
    ProcessBeforeAfterInstall(s, c.text, "C:\\dest.dll");
    EXPECT_EQ(s.calls, c.calls) << c.text;
    EXPECT_EQ(s.shown, c.shown) << c.text;
  }
  // A new session makes index 0 refer to this one call. The file name is again set for the
  // duration of the procedure and then cleared.
  FakeSession s;
  ProcessBeforeAfterInstall(s, "ProcA('x', ExpandConstant('{app}'))", "C:\\dest.dll");
  EXPECT_EQ(s.args[0], (TExprParams{TExprParam::String("x"), TExprParam::String("C:\\Program Files\\App")}));
  EXPECT_EQ(s.fileNames, (std::vector<std::string>{"C:\\dest.dll", ""}));
}

}  // namespace
}  // namespace orvo
