// The names and expressions in the entries' condition fields, checked when a
// project is read: each fault names the project file, the entry and the field.
// And the Used flags the same walk sets.
#include <gtest/gtest.h>

#include "ProjectFile.h"
#include "base/Exception.h"

namespace orvo::pack {
namespace {

// A project with one language "en", the types "full" and "custom", the
// components "main", "main\help" and "docs", the task "desktopicon", and `extra`
// (more lists, JSON) after them.
std::string Project(const std::string& extra, const std::string& top = "") {
  // `extra` goes in without a leading comma, since one is added when it is not empty. `top` is
  // pasted as it is between the header and the lists, so it has to be whole members with a
  // trailing comma, such as "Script": "code.pas",. In the raw strings a doubled backslash is
  // JSON's escape, so the component's real name is main\help with one backslash.
  return R"J({"Header": {"AppName": "A", "AppVerName": "A 1", "AppId": "A", "DefaultDirName": "{pf}\\A"},)J" + top +
         R"J("LanguageEntries": [{"Name": "en"}, {"Name": "de"}],
  "TypeEntries": [{"Name": "full", "Typ": 1}, {"Name": "custom", "Typ": 3}],
  "ComponentEntries": [{"Name": "main", "Types": "full,custom"}, {"Name": "main\\help", "Types": "full"},
                       {"Name": "docs"}],
  "TaskEntries": [{"Name": "desktopicon"}, {"Name": "quicklaunch"}])J" +
         (extra.empty() ? "" : ", " + extra) + "}";
}

// Turns the outcome of a parse into text that can be compared. Success gives a fixed phrase
// instead of a failure, so a project wrongly accepted shows up as a message mismatch, and the same
// helper also serves the tests that expect no fault. An exception of another type is not caught
// here and fails the test.
std::string ErrorOf(const std::string& text) {
  try {
    ParseProjectFile(text, "dir/proj.json");
  } catch (const Exception& e) {
    return e.Message();
  }
  return "(no error)";
}

// One faulty project. The error is compared whole, so a change in the wording of a message, or in
// the order in which it lists the known names, has to be made here too.
struct TCase {
  const char* name;
  std::string extra;  // lists after the task entries
  std::string error;  // the whole message
};

// Each row has one fault, in one field of one list. The number in the expected text is the entry's
// position counted from 0, so RunEntries[1] is the second entry. Names under "or" and "not" are
// looked up as well, even where an evaluation could stop early: in "desktopicon or not nothere"
// the first name is known and the second is still reported.
TEST(EntryConditions, FaultsNameTheFileTheEntryAndTheField) {
  // Given to all the rows, so that those with a Check, BeforeInstall or AfterInstall fail for
  // their syntax and not because the project lacks a script.
  const std::string script = R"J("Script": "code.pas",)J";
  const TCase cases[] = {
      {"file with a missing component", R"J("FileEntries": [{"Source": "a", "DestDir": "{app}", "Components": "mian"}])J",
       "dir/proj.json: FileEntries[0].Components: no component named \"mian\" (the components: \"main\", "
       "\"main\\help\", \"docs\")"},
      {"second operand missing", R"J("IconEntries": [{"IconName": "x", "Components": "main or dcos"}])J",
       "dir/proj.json: IconEntries[0].Components: no component named \"dcos\" (the components: \"main\", "
       "\"main\\help\", \"docs\")"},
      {"missing operand after not inside the lazy part",
       R"J("RunEntries": [{"Filename": "x"}, {"Filename": "y", "Tasks": "desktopicon or not nothere"}])J",
       "dir/proj.json: RunEntries[1].Tasks: no task named \"nothere\" (the tasks: \"desktopicon\", \"quicklaunch\")"},
      {"directory with a missing language", R"J("DirEntries": [{"DirName": "x", "Languages": "fr"}])J",
       "dir/proj.json: DirEntries[0].Languages: no language named \"fr\" (the languages: \"en\", \"de\")"},
      {"unbalanced parenthesis", R"J("IniEntries": [{"Filename": "x", "Components": "(main or docs"}])J",
       "dir/proj.json: IniEntries[0].Components: the expression \"(main or docs\" does not parse: Invalid token '' "
       "found"},
      {"invalid symbol", R"J("InstallDeleteEntries": [{"Name": "x", "Tasks": "desktopicon | quicklaunch"}])J",
       "dir/proj.json: InstallDeleteEntries[0].Tasks: the expression \"desktopicon | quicklaunch\" does not parse: "
       "Invalid symbol '|' found"},
      {"parameters in a Components expression",
       R"J("UninstallDeleteEntries": [{"Name": "x", "Components": "main('x')"}])J",
       "dir/proj.json: UninstallDeleteEntries[0].Components: the expression \"main('x')\" does not parse: Invalid "
       "token '(' found"},
      {"a Boolean constant as a Check", R"J("UninstallRunEntries": [{"Filename": "x", "Check": "true"}])J",
       "dir/proj.json: UninstallRunEntries[0].Check: the expression \"true\" does not parse: Invalid token 'true' "
       "found"},
      {"two calls in a BeforeInstall",
       R"J("FileEntries": [{"Source": "a", "DestDir": "{app}"}, {"Source": "b", "DestDir": "{app}", "BeforeInstall": "ProcA ProcB"}])J",
       "dir/proj.json: FileEntries[1].BeforeInstall: the expression \"ProcA ProcB\" does not parse: Invalid token "
       "'ProcB' found"},
      {"an unterminated string in an AfterInstall",
       R"J("RunEntries": [{"Filename": "x", "AfterInstall": "Done('a)"}])J",
       "dir/proj.json: RunEntries[0].AfterInstall: the expression \"Done('a)\" does not parse: Unexpected end of "
       "expression while reading string constant"},
  };
  for (const TCase& c : cases) {
    // Adds the row's name to a failure, as the rows share one assertion line.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorOf(Project(c.extra, script)), c.error);
  }
}

// These lists define names and also refer to names of other lists, so a fault is put into the base
// project itself rather than into an added list.
TEST(EntryConditions, TheDefinitionListsAreCheckedToo) {
  // Types of a component, Components of a task, Languages of a type.
  auto replace = [](std::string s, const std::string& from, const std::string& to) {
    // Swaps the first occurrence only. If the base text was edited and `from` is gone, the
    // expectation names the missing piece, and then replace throws out_of_range at npos, which
    // ends the test.
    size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
  };
  const std::string base = Project("");
  // The blank after the comma is not part of the name: the message quotes "cutsom" without it. The
  // first name, "full", exists and passes.
  EXPECT_EQ(ErrorOf(replace(base, R"J("Types": "full,custom")J", R"J("Types": "full, cutsom")J")),
            "dir/proj.json: ComponentEntries[0].Types: no type named \"cutsom\" (the types: \"full\", \"custom\")");
  // A name has to match as a whole: "doc" is only the beginning of "docs" and is refused.
  EXPECT_EQ(ErrorOf(replace(base, R"J({"Name": "quicklaunch"})J", R"J({"Name": "quicklaunch", "Components": "doc"})J")),
            "dir/proj.json: TaskEntries[1].Components: no component named \"doc\" (the components: \"main\", "
            "\"main\\help\", \"docs\")");
  // Two names side by side with no operator are both looked up, so the fault in the second one is
  // found after "en" has passed.
  EXPECT_EQ(ErrorOf(replace(base, R"J({"Name": "full", "Typ": 1})J", R"J({"Name": "full", "Typ": 1, "Languages": "en fr"})J")),
            "dir/proj.json: TypeEntries[0].Languages: no language named \"fr\" (the languages: \"en\", \"de\")");
  // A project without any components.
  EXPECT_EQ(ErrorOf(R"J({"Header": {"AppName": "A", "AppVerName": "A 1", "AppId": "A", "DefaultDirName": "x"},
                        "LanguageEntries": [{"Name": "en"}],
                        "IconEntries": [{"IconName": "x", "Components": "main"}]})J"),
            "dir/proj.json: IconEntries[0].Components: no component named \"main\": the project defines no components");
}

// The expression itself is well formed; the project is built without `top`, so there is no script
// that could hold the function.
TEST(EntryConditions, ScriptCallsNeedAScript) {
  EXPECT_EQ(ErrorOf(Project(R"J("RunEntries": [{"Filename": "x", "Check": "IsWanted"}])J")),
            "dir/proj.json: RunEntries[0].Check: calls a script function, but the project has no \"Script\"");
}

// The counterpart of the fault table: one entry uses each accepted form at once, among them a
// doubled quote inside a string parameter, a number and a Boolean as parameters, a nested call,
// and "not" inside parentheses. One refused form would replace the expected phrase with its
// message.
TEST(EntryConditions, NamesThatExistPass) {
  // Case-insensitive like the engine, hierarchical names, juxtaposition, parameters.
  const std::string ok = Project(
      R"J("FileEntries": [{"Source": "a", "DestDir": "{app}", "Components": "MAIN\\Help docs", "Tasks": "not DesktopIcon",
                          "Languages": "en or (de and not en)", "Check": "IsWanted('it''s', 3, false) and not Other",
                          "BeforeInstall": "Before(ExpandConstant('{app}'))"}])J",
      R"J("Script": "code.pas",)J");
  EXPECT_EQ(ErrorOf(ok), "(no error)");
}

// Parsing sets Used on a component or task when some condition names it, whatever the condition's
// value would be at run time. The flag tells whether a name is referred to, not whether it is
// selected.
TEST(EntryConditions, UsedMarksWhatEntriesReferTo) {
  TProject p = ParseProjectFile(
      Project(R"J("FileEntries": [{"Source": "a", "DestDir": "{app}", "Components": "docs and not main\\help"}],
                 "IconEntries": [{"IconName": "x", "Tasks": "quicklaunch"}])J"),
      "p.json");
  // The size is asserted first, because the lines below index into the list and a shorter one
  // would be read past its end.
  ASSERT_EQ(p.Data.ComponentEntries.size(), 3u);
  // Naming main\help does not mark its parent: the flag stays with the exact name in the
  // expression.
  EXPECT_FALSE(p.Data.ComponentEntries[0].Used);  // main: nothing refers to it
  EXPECT_TRUE(p.Data.ComponentEntries[1].Used);   // main\help: named under "not"
  EXPECT_TRUE(p.Data.ComponentEntries[2].Used);
  ASSERT_EQ(p.Data.TaskEntries.size(), 2u);
  EXPECT_FALSE(p.Data.TaskEntries[0].Used);
  EXPECT_TRUE(p.Data.TaskEntries[1].Used);

  // A task's own Components condition counts for the component.
  std::string withTask = Project("");
  // 23 is the length of {"Name": "desktopicon"}, the text being replaced. Change the two together,
  // or the JSON around it breaks.
  withTask.replace(withTask.find(R"J({"Name": "desktopicon"})J"), 23, R"J({"Name": "desktopicon", "Components": "main"})J");
  EXPECT_TRUE(ParseProjectFile(withTask, "p.json").Data.ComponentEntries[0].Used);
}

TEST(EntryConditions, UsedIsTheBuildersToSet) {
  std::string s = Project("");
  // 16 is the length of {"Name": "docs"}; the replacement adds a Used key to the third component,
  // hence index 2 in the message.
  s.replace(s.find(R"J({"Name": "docs"})J"), 16, R"J({"Name": "docs", "Used": true})J");
  // Used is refused in a project, since the parser works it out itself and a value given by hand
  // could contradict the entries.
  EXPECT_EQ(ErrorOf(s), "dir/proj.json: ComponentEntries[2].Used: set by the builder from the entries that refer to it");
}

}  // namespace
}  // namespace orvo::pack
