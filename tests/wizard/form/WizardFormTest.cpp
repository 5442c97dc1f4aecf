// The wizard form in this process with a stand-in host: every message text is
// "#<number> %1.." so a box names the message it shows; boxes are answered
// by the test.
#include <windows.h>

#include <gtest/gtest.h>

#include "setup/WizardChoices.h"

#include <string>
#include <vector>

#include "../offer/ChoiceLock.h"
#include "base/Exception.h"
#include "base/Utf.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "setup/MsgBox.h"
#include "setup/SetupSession.h"
#include "win/Application.h"
#include "wizard/WizardForm.h"

namespace orvo {
namespace {

// Stands in for the program behind the form: it counts the wizard's calls and answers them from
// `installResult` and `pending`. The wizard asks while it walks, so a test sets both fields before
// the step that leads to the call.
struct TFakeHost : TWizardHost {
  int installs = 0, finishes = 0, closes = 0;
  bool installResult = false, pending = false;
  bool Install() override { ++installs; return installResult; }
  void Finish() override { ++finishes; }
  void CloseQuery() override { ++closes; }
  bool PreviousInstallNotCompleted() override { return pending; }
  bool PostInstallReached() const override { return false; }
  void ShowAbout() override {}
};

// Globals, because the message box hook is a plain function pointer with no room for a fixture.
// The texts pile up in the order shown, so a test that checks several rounds clears the list
// before each one.
std::vector<std::wstring> gBoxes;
int gAnswer = IDOK;
int FakeBox(const std::wstring& text, const std::wstring&, UINT) {
  gBoxes.push_back(text);
  return gAnswer;
}

// The message number a box showed ("#85" -> 85), -1 for none.
int BoxMessage(size_t i = 0) {
  // Dropping the first character removes the "#", and `stoi` stops at the first character that is
  // no digit: "#109 Comp b" gives 109. The -1 for a missing box doubles as "no box expected" in
  // the case tables below.
  if (i >= gBoxes.size()) return -1;
  return std::stoi(WideToUtf8(gBoxes[i].substr(1)));
}

// Base fixture: a fresh session, numbered messages and answered boxes for each test. SetUp makes
// no form, so a test can still change the session data, and then calls Make or builds the form
// itself.
class Wizard : public ::testing::Test {
protected:
  void SetUp() override {
    TApplication::Instance().Initialize();
    ResetSetupSessionForTest();
    // Keeping "%1" in each text lets a check see both the number and the argument, as in "#54
    // Could not find page with ID 99". The decoding comes after the loop; a test that replaces a
    // message later has to decode again before it makes the form.
    for (int i = 0; i < kSetupMessageCount; ++i) SetupMessages[i] = "#" + std::to_string(i) + " %1";
    DecodeMessagesToUnicode();
    SetMessageBoxFunction(&FakeBox);
    gBoxes.clear();
    gAnswer = IDOK;
    auto& h = SetupData.Header;
    h.AppName = ExpandedAppName = "Test App";
    h.AppVerName = ExpandedAppVerName = "Test App 1.0";
    h.DefaultDirName = "C:\\Test App";
    h.DefaultGroupName = "Test App";
    h.Options.SetBit(static_cast<unsigned>(TSetupHeaderOption::CreateAppDir), true);
    // Turns off the question about an existing directory, so that ordinary walks meet no box
    // there. The test of the directory questions sets `ddYes` itself.
    h.DirExistsWarning = ddNo;
    WinDir = "C:\\windows";
    // Decides where the data of an earlier installation is looked for first: the machine-wide key
    // for an administrator. Tests that store data under the user's key set it to false before the
    // form is made.
    IsAdmin = true;
  }
  void TearDown() override {
    // The form goes first, while the session and the box function it was made with are still in
    // place. Deleting null does nothing, so a test that deletes the form itself must set `wizard`
    // to null or to a new form, or it would be freed twice here.
    delete wizard;
    SetMessageBoxFunction(nullptr);
    ResetSetupSessionForTest();
  }
  void Option(TSetupHeaderOption o, bool on = true) { SetupData.Header.Options.SetBit(static_cast<unsigned>(o), on); }
  // Builds the form and starts it, without freeing an earlier one: a test that wants a second form
  // deletes the first. In a very silent run StartWizard does the whole walk, so the install has
  // already been asked for when this returns.
  void Make() {
    wizard = new TWizardForm(nullptr, host);
    wizard->StartWizard();
  }
  // Walks with Next until page `id` shows (at most 20 presses).
  bool WalkTo(int id) {
    // The page is compared before each press, so nothing is pressed when `id` already shows. The
    // limit ends the loop when a page refuses to let go, for example because its input is bad; the
    // result is then false. Pages on the way are left with whatever their fields hold.
    for (int i = 0; i < 20 && wizard->CurPageID() != id; ++i) wizard->NextButtonClick();
    return wizard->CurPageID() == id;
  }
  // Each test gets its own fixture object, so the counters start at zero. The form holds on to
  // this host, which outlives it because TearDown deletes the form before the fixture's members
  // go.
  TFakeHost host;
  TWizardForm* wizard = nullptr;
};

// Checks the page list alone, without walking: position, lookup by ID, and how inserting and
// deleting a page changes both.
TEST_F(Wizard, PagesStandInTableOrderAndUnknownIDsAreRefused) {
  Make();
  const int want[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  ASSERT_EQ(wizard->PageCount(), 15);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(wizard->Pages(i)->ID(), want[i]);
  EXPECT_THROW(wizard->FindPageIndex(99), Exception);
  try {
    wizard->FindPageIndex(99);
  } catch (const Exception& e) {
    // The text after the number is the argument put in for "%1", which shows that the exception
    // carries the refused ID.
    EXPECT_EQ(e.Message(), "#54 Could not find page with ID 99");
  }
  // Script pages get IDs from 100, in the place asked for.
  auto* a = new TWizardPage(wizard, 0);
  wizard->InsertScriptPage(a, wpSelectDir);
  auto* b = new TWizardPage(wizard, 0);
  // -1 puts the page at the end instead of behind a given page. The IDs follow the order of
  // insertion, not the position: the last page has 101, while 100 stands right behind the
  // directory page.
  wizard->InsertScriptPage(b, -1);
  EXPECT_EQ(a->ID(), 100);
  EXPECT_EQ(b->ID(), 101);
  EXPECT_EQ(wizard->FindPageIndex(100), wizard->FindPageIndex(wpSelectDir) + 1);
  EXPECT_EQ(wizard->FindPageIndex(101), wizard->PageCount() - 1);
  // Deleting a page also takes it out of the form's list, so its ID is unknown from then on.
  delete a;
  EXPECT_THROW(wizard->FindPageIndex(100), Exception);
}

TEST_F(Wizard, TheWalkWithoutScriptReachesTheInstallingPageThroughTheHost) {
  Make();
  EXPECT_EQ(wizard->CurPageID(), wpWelcome);
  wizard->NextButtonClick();
  EXPECT_EQ(wizard->CurPageID(), wpSelectDir);  // no license, no password: the options page
  EXPECT_TRUE(wizard->BackButton->Visible());
  wizard->DirEdit->SetText(L"C:\\Orvo Wizard Test Dir");
  wizard->NextButtonClick();
  EXPECT_EQ(wizard->CurPageID(), wpReady);
  EXPECT_FALSE(wizard->BackButton->Visible());
  // Message 14 is the button's text on the ready page; on the finished page it is message 13, as a
  // later test checks.
  EXPECT_EQ(wizard->NextButton->Caption(), L"#14 %1");
  EXPECT_NE(wizard->ReadyMemo->Text().find(L"C:\\Orvo Wizard Test Dir"), std::wstring::npos);
  wizard->NextButtonClick();
  // The fake host's Install returns false here, so the wizard stays on the installing page and
  // never reaches the finished one, yet it counts as finished. With a true result it goes on, as
  // the next test shows.
  EXPECT_EQ(wizard->CurPageID(), wpInstalling);
  EXPECT_EQ(host.installs, 1);
  EXPECT_TRUE(wizard->Finished());
  EXPECT_EQ(WizardDirValue, "C:\\Orvo Wizard Test Dir");
  EXPECT_TRUE(gBoxes.empty());
}

// The result has to be set before Next is pressed on the ready page, because that press calls
// Install and acts on its answer at once.
TEST_F(Wizard, AfterASuccessfulInstallTheFinishedPageHandsOverOnce) {
  host.installResult = true;
  Make();
  wizard->DirEdit->SetText(L"C:\\Orvo Wizard Test Dir");
  ASSERT_TRUE(WalkTo(wpReady));
  wizard->NextButtonClick();
  // Nothing to choose on the finished page: it ends the wizard by itself.
  EXPECT_EQ(host.finishes, 1);
  EXPECT_TRUE(wizard->Finished());
}

TEST_F(Wizard, TheFinishedPageWaitsWhileItsRestartChoiceShows) {
  host.installResult = true;
  Make();
  wizard->DirEdit->SetText(L"C:\\Orvo Wizard Test Dir");
  // Showing the two radio buttons by hand gives the finished page something to choose. That is all
  // that differs from the test before: the page now stays, and Finish is called only by the next
  // press.
  wizard->YesRadio->SetVisible(true);
  wizard->NoRadio->SetVisible(true);
  ASSERT_TRUE(WalkTo(wpReady));
  wizard->NextButtonClick();
  EXPECT_EQ(wizard->CurPageID(), wpFinished);
  EXPECT_EQ(host.finishes, 0);
  EXPECT_EQ(wizard->NextButton->Caption(), L"#13 %1");
  wizard->NextButtonClick();
  EXPECT_EQ(host.finishes, 1);
}

TEST_F(Wizard, EachBadDirectoryIsAnsweredWithItsMessageAndKeepsThePage) {
  // `want` is the number of the first box shown, or -1 when the directory is accepted without one.
  // The page expected afterwards follows from it: ready for -1, otherwise still the directory
  // page.
  struct Case { const wchar_t* dir; int want; };
  const Case cases[] = {
      {L"C:\\Orvo Wizard Test Dir", -1},
      {L"relative\\dir", msgInvalidPath},
      {L"\\\\server\\share", msgToUNCPathname},
      {L"C:\\a\\..\\b", msgInvalidDirName},
      {L"C:\\a|b", msgBadDirName},
      {L"Q:\\not a drive", msgInvalidDrive},
      {L"C:\\", msgInvalidPath},
  };
  Make();
  ASSERT_TRUE(WalkTo(wpSelectDir));
  for (const auto& c : cases) {
    gBoxes.clear();
    // Needed because an accepted directory leaves the wizard on the ready page; each case has to
    // start from the directory page again.
    wizard->ShowPage(wpSelectDir);
    wizard->DirEdit->SetText(c.dir);
    wizard->NextButtonClick();
    EXPECT_EQ(BoxMessage(), c.want) << WideToUtf8(c.dir);
    EXPECT_EQ(wizard->CurPageID(), c.want < 0 ? wpReady : wpSelectDir) << WideToUtf8(c.dir);
  }
}

TEST_F(Wizard, TheDirectoryQuestionsKeepThePageUnlessAnsweredYes) {
  // Both questions are switched on, so each directory meets exactly one: an existing one is asked
  // about as existing, a missing one as to be created. The cases need C:\windows to exist and the
  // other directory not to.
  SetupData.Header.DirExistsWarning = ddYes;
  Option(TSetupHeaderOption::EnableDirDoesntExistWarning);
  Make();
  ASSERT_TRUE(WalkTo(wpSelectDir));
  struct Case { const wchar_t* dir; int answer; int want; int page; };
  const Case cases[] = {
      {L"C:\\windows", IDNO, msgDirExistsConfirm, wpSelectDir},
      {L"C:\\windows", IDYES, msgDirExistsConfirm, wpReady},
      {L"C:\\Orvo Wizard Missing", IDNO, msgCreateDirConfirm, wpSelectDir},
      {L"C:\\Orvo Wizard Missing", IDYES, msgCreateDirConfirm, wpReady},
  };
  for (const auto& c : cases) {
    // The page is shown before the boxes are cleared, so that only a box raised by the press on
    // Next counts for the case.
    wizard->ShowPage(wpSelectDir);
    gBoxes.clear();
    gAnswer = c.answer;
    wizard->DirEdit->SetText(c.dir);
    wizard->NextButtonClick();
    EXPECT_EQ(BoxMessage(), c.want) << WideToUtf8(c.dir);
    EXPECT_EQ(wizard->CurPageID(), c.page) << WideToUtf8(c.dir);
  }
}

TEST_F(Wizard, EachBadGroupIsAnsweredWithItsMessage) {
  // The group page takes part in the walk only when there are icons to place, so the test supplies
  // an entry and sets the flag by hand.
  SetupData.IconEntries.resize(1);
  HasIcons = true;
  Option(TSetupHeaderOption::AllowNoIcons);
  Make();
  wizard->DirEdit->SetText(L"C:\\Orvo Wizard Test Dir");
  ASSERT_TRUE(WalkTo(wpSelectProgramGroup));
  // The same bad name appears twice, with `noIcons` false and then true, to show that the check
  // box alone decides whether the name matters. "///" holds no name between its slashes and is
  // answered like a missing one.
  struct Case { const wchar_t* group; bool noIcons; int want; };
  const Case cases[] = {
      {L"..\\..\\Startup", false, msgInvalidGroupName},
      {L"///", false, msgMustEnterGroupName},
      {L"Bad|Name", false, msgBadGroupName},
      {L"Bad|Name", true, -1},  // no icons: the name is not checked
      {L"Orvo\\Tools", false, -1},
  };
  for (const auto& c : cases) {
    wizard->ShowPage(wpSelectProgramGroup);
    gBoxes.clear();
    wizard->NoIconsCheck->SetChecked(c.noIcons);
    wizard->GroupEdit->SetText(c.group);
    wizard->NextButtonClick();
    EXPECT_EQ(BoxMessage(), c.want) << WideToUtf8(c.group);
    EXPECT_EQ(wizard->CurPageID(), c.want < 0 ? wpReady : wpSelectProgramGroup) << WideToUtf8(c.group);
  }
  // The stored value comes from the last case, the accepted one with its subfolder kept.
  EXPECT_EQ(WizardGroupValue, "Orvo\\Tools");
}

TEST_F(Wizard, PasswordAndUserInformationPages) {
  NeedPassword = true;
  Option(TSetupHeaderOption::UserInfoPage);
  Make();
  wizard->NextButtonClick();
  ASSERT_EQ(wizard->CurPageID(), wpPassword);
  wizard->PasswordEdit->SetText(L"wrong");
  wizard->NextButtonClick();
  EXPECT_EQ(BoxMessage(), msgIncorrectPassword);
  EXPECT_EQ(wizard->CurPageID(), wpPassword);
  // No built-in password and no script: nothing is accepted.
  EXPECT_TRUE(NeedPassword);
  // With the need gone the walk passes over the password page, so the same press on Next from the
  // welcome page now leads to the user information.
  NeedPassword = false;
  wizard->ShowPage(wpWelcome);
  gBoxes.clear();
  wizard->NextButtonClick();
  ASSERT_EQ(wizard->CurPageID(), wpUserInfo);
  // Blanks alone count as no name, because the fields are trimmed before they are checked and
  // stored. The same trimming turns "  Ann  " into "Ann" below.
  wizard->UserInfoNameEdit->SetText(L"   ");
  wizard->NextButtonClick();
  EXPECT_EQ(BoxMessage(), msgUserInfoNameRequired);
  EXPECT_EQ(wizard->CurPageID(), wpUserInfo);
  wizard->UserInfoNameEdit->SetText(L"  Ann  ");
  wizard->UserInfoOrgEdit->SetText(L" Orvo ");
  wizard->NextButtonClick();
  EXPECT_EQ(wizard->CurPageID(), wpSelectDir);
  EXPECT_EQ(WizardUserInfoName, "Ann");
  EXPECT_EQ(WizardUserInfoOrg, "Orvo");
}

// Types and components: full (a, b), custom; c has no warning when deselected.
class Selection : public Wizard {
protected:
  void SetUp() override {
    // The base set-up comes first because it resets the session; entries filled in before it would
    // be lost.
    Wizard::SetUp();
    auto& d = SetupData;
    d.TypeEntries.resize(2);
    d.TypeEntries[0].Name = "full";
    d.TypeEntries[0].Description = "Full";
    d.TypeEntries[1].Name = "custom";
    d.TypeEntries[1].Description = "Custom";
    d.TypeEntries[1].Options.SetBit(0, true);
    const char* names[] = {"a", "b", "c"};
    d.ComponentEntries.resize(3);
    for (int i = 0; i < 3; ++i) {
      d.ComponentEntries[i].Name = names[i];
      d.ComponentEntries[i].Description = std::string("Comp ") + names[i];
      // Ties a and b to the type "full" and leaves c out of it, so choosing "full" selects exactly
      // the first two. Selecting c as well can then only fit the custom type.
      d.ComponentEntries[i].Types = i < 2 ? "full" : "";
      // One megabyte for each component makes the space easy to check: two selected components
      // need 2 * 1048576 bytes.
      d.ComponentEntries[i].ExtraDiskSpaceRequired = 1048576;
    }
    HasComponents = HasCustomType = true;
  }
  // With both flags false the list holds the components' names in entry order, so tests can
  // compare it with a fixed list.
  std::vector<std::string> Components() { return wizard->ListSelectedComponents(false, false); }
};

// The link between types and components works both ways. A type sets the components, and after a
// change by the user the type is worked out again from what is selected.
TEST_F(Selection, TypesSelectComponentsAndAComponentChangeSelectsTheCustomType) {
  Make();
  EXPECT_EQ(Components(), (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(wizard->ComponentsList->Visible());
  EXPECT_EQ(wizard->ComponentsDiskSpaceLabel->Caption(), L"#30 %1");
  EXPECT_EQ(wizard->CurrentComponentsSpace(), 2 * 1048576);
  // Adds c to a and b. No fixed type has that selection, so the type becomes "custom"; taking c
  // away again leaves a and b, which is the selection of "full", and that type returns.
  wizard->ComponentsList->ToggleByUser(2);
  EXPECT_EQ(wizard->SelectedSetupType()->Name, "custom");
  EXPECT_EQ(Components(), (std::vector<std::string>{"a", "b", "c"}));
  wizard->ComponentsList->ToggleByUser(2);  // back to the type's own selection
  EXPECT_EQ(wizard->SelectedSetupType()->Name, "full");
}

TEST_F(Selection, ComponentsSwitchNamesAreMatchedAsGivenAndNeverExpanded) {
  // "C" finds component c although the case differs, while the second name matches no component
  // and is dropped. What remains, c alone, fits no fixed type, hence "custom". The switches are
  // set before Make because the form takes them over when it is built.
  InitSwitches.Components = {"C", "{code:Evil}"};
  InitSwitches.Dir = "C:\\{code:Evil}";
  InitSwitches.Group = "{code:Evil}";
  Make();  // without a script, expanding "{code:...}" would raise
  EXPECT_EQ(Components(), (std::vector<std::string>{"c"}));
  EXPECT_EQ(wizard->SelectedSetupType()->Name, "custom");
  EXPECT_EQ(wizard->DirEdit->Text(), L"C:\\{code:Evil}");
  EXPECT_EQ(wizard->GroupEdit->Text(), L"{code:Evil}");
}

// The type's name is matched without regard to case. The components list shows for the custom
// type, whereas it stays hidden while "full" is chosen.
TEST_F(Selection, TheTypeSwitchChoosesTheType) {
  InitSwitches.Type = "CUSTOM";
  Make();
  EXPECT_EQ(wizard->SelectedSetupType()->Name, "custom");
  EXPECT_TRUE(wizard->ComponentsList->Visible());
}

TEST_F(Selection, DeselectingAnInstalledComponentAsksFirst) {
  // Previous data: custom type with a, b, c installed.
  HKEY key = nullptr;
  SetupData.Header.AppId = "OrvoWizardTest";
  Option(TSetupHeaderOption::UsePreviousSetupType);
  // The key's name is the AppId with "_ov1" behind it, so it must be changed together with the
  // AppId above. Creating it under the machine-wide root needs the rights for that; without them
  // the test stops at the assertion.
  const char* sub = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OrvoWizardTest_ov1";
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, sub, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr), 0);
  // The sizes given to the registry count the closing zero: 6 + 1 for "custom" and 5 + 1 for
  // "a,b,c".
  RegSetValueExA(key, "Orvo Setup: Setup Type", 0, REG_SZ, reinterpret_cast<const BYTE*>("custom"), 7);
  RegSetValueExA(key, "Orvo Setup: Selected Components", 0, REG_SZ, reinterpret_cast<const BYTE*>("a,b,c"), 6);
  RegCloseKey(key);
  Make();
  // The form has taken over the stored values by now, so the key can go at once and is not left
  // behind when a later assertion ends the test.
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, sub);
  EXPECT_EQ(Components(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(wizard->SelectedSetupType()->Name, "custom");
  wizard->DirEdit->SetText(L"C:\\Orvo Wizard Test Dir");
  ASSERT_TRUE(WalkTo(wpSelectComponents));
  // Takes b and c away from the installed set. The question then lists the descriptions of both,
  // parted by a carriage return, and the answer No keeps the page.
  wizard->ComponentsList->ToggleByUser(1);
  wizard->ComponentsList->ToggleByUser(2);
  gAnswer = IDNO;
  wizard->NextButtonClick();
  EXPECT_EQ(BoxMessage(), msgNoUninstallWarning);
  EXPECT_EQ(gBoxes[0], L"#109 Comp b\rComp c");
  EXPECT_EQ(wizard->CurPageID(), wpSelectComponents);
  // The option is looked at when Next is pressed, so it works on a form that is already made. It
  // takes c out of the question while b is still asked about.
  SetupData.ComponentEntries[2].Options.SetBit(static_cast<unsigned>(TSetupComponentOption::DisableNoUninstallWarning), true);
  gBoxes.clear();
  gAnswer = IDYES;
  wizard->NextButtonClick();
  EXPECT_EQ(gBoxes.at(0), L"#109 Comp b");
  EXPECT_EQ(wizard->CurPageID(), wpReady);
}

// Tasks: a plain one, an exclusive group of two (radio buttons) and one that
// needs component c.
class Tasks : public Selection {
protected:
  void SetUp() override {
    // Builds on the components of the base fixture, since the last task depends on one of them;
    // its reset of the session must also come before the tasks are filled in.
    Selection::SetUp();
    auto& t = SetupData.TaskEntries;
    t.resize(4);
    t[0].Name = "desktop";
    t[0].Description = "Desktop icon";
    // Without this option a task starts selected. At the start only modeA is therefore on:
    // "desktop" and modeB carry the option, and "cextra" is left out while component c is not
    // selected.
    t[0].Options.SetBit(static_cast<unsigned>(TSetupTaskOption::Unchecked), true);
    t[1].Name = "modeA";
    t[1].GroupDescription = "Mode:";
    t[1].Description = "Mode A";
    t[1].Options.SetBit(static_cast<unsigned>(TSetupTaskOption::Exclusive), true);
    t[2].Name = "modeB";
    t[2].GroupDescription = "Mode:";
    t[2].Description = "Mode B";
    t[2].Options.SetBit(static_cast<unsigned>(TSetupTaskOption::Exclusive), true);
    t[2].Options.SetBit(static_cast<unsigned>(TSetupTaskOption::Unchecked), true);
    t[3].Name = "cextra";
    t[3].Description = "Needs c";
    t[3].Components = "c";
    HasTasks = true;
  }
  std::vector<std::string> TaskNames() { return wizard->ListSelectedTasks(false, false, false); }
};

TEST_F(Tasks, ExclusiveGroupsAreRadioButtonsAndConditionsFollowTheComponents) {
  Make();
  EXPECT_EQ(TaskNames(), (std::vector<std::string>{"modeA"}));
  // Group heading, then the tasks: the rows differ from the task order.
  ASSERT_EQ(wizard->TasksListUTF->ItemCount(), 4);
  // The rows are 0 desktop, 1 the heading "Mode:", 2 Mode A and 3 Mode B. They number four only
  // because the heading makes up for the task that needs c. Row 3 is thus task 2, and a test must
  // toggle by row, not by task index.
  EXPECT_EQ(wizard->TasksListUTF->Items().Item(2).Kind, TCheckItemKind::ikRadioButton);
  wizard->TasksListUTF->ToggleByUser(0);  // desktop
  // Choosing one radio button of the group clears the other, so modeA disappears from the
  // selection without being toggled itself.
  wizard->TasksListUTF->ToggleByUser(3);  // mode B
  EXPECT_EQ(TaskNames(), (std::vector<std::string>{"desktop", "modeB"}));
  // Component c brings its task; the choices made stay, by name.
  wizard->ComponentsList->ToggleByUser(2);
  // Selecting c does not change the tasks list by itself here; the list is built anew when the
  // options page is prepared, so the test goes back and enters that page again.
  wizard->ShowPage(wpWelcome);
  wizard->NextButtonClick();  // prepares the options page
  ASSERT_EQ(wizard->CurPageID(), wpSelectDir);
  EXPECT_EQ(TaskNames(), (std::vector<std::string>{"desktop", "modeB", "cextra"}));
  // With all three flags set the list gives descriptions instead of names, adds the group heading
  // and indents the group's tasks by three blanks. Tasks without a group stand unindented.
  EXPECT_EQ(wizard->ListSelectedTasks(true, true, true),
            (std::vector<std::string>{"Desktop icon", "Mode:", "   Mode B", "Needs c"}));
}

// The script's wizard functions read the pages as they are now, through the
// session's WizardChoices, which exists exactly while the form does.
TEST_F(Tasks, ScriptChoicesFollowThePages) {
  EXPECT_EQ(WizardChoices, nullptr);
  Make();
  ASSERT_NE(WizardChoices, nullptr);
  // The flag chooses between the name (false) and the description (true), for types and components
  // alike.
  EXPECT_EQ(WizardChoices->SetupType(false), "full");
  EXPECT_EQ(WizardChoices->SetupType(true), "Full");
  EXPECT_EQ(WizardChoices->SelectedComponents(false), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(WizardChoices->SelectedComponents(true), (std::vector<std::string>{"Comp a", "Comp b"}));
  wizard->TasksListUTF->ToggleByUser(0);  // desktop
  EXPECT_EQ(WizardChoices->SelectedTasks(false), (std::vector<std::string>{"desktop", "modeA"}));
  const TSimpleStringList tasks = WizardChoices->TasksList();
  EXPECT_TRUE(tasks.IndexOf("desktop") >= 0);
  // The value is read from the edit field at the moment of the call, without pressing Next, and
  // loses its trailing backslash.
  wizard->DirEdit->SetText(L"C:\\Some App\\");
  EXPECT_EQ(WizardChoices->DirValue(), "C:\\Some App");
  EXPECT_FALSE(WizardChoices->NoIcons());
  delete wizard;
  // Keeps TearDown from deleting the form a second time.
  wizard = nullptr;
  EXPECT_EQ(WizardChoices, nullptr);
}

TEST_F(Tasks, PreviousTasksReachTheVisibleListAndSwitchesWin) {
  SetupData.Header.AppId = "OrvoWizardTasks";
  Option(TSetupHeaderOption::UsePreviousTasks);
  IsAdmin = false;  // a user's installation: the user's key
  const char* sub = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OrvoWizardTasks_ov1";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, sub, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr), 0);
  // 14 is the 13 characters of "desktop,modeb" plus the closing zero. The stored names are in
  // lower case on purpose: they still find their tasks, which are then listed as the entries spell
  // them.
  RegSetValueExA(key, "Orvo Setup: Selected Tasks", 0, REG_SZ, reinterpret_cast<const BYTE*>("desktop,modeb"), 14);
  RegSetValueExA(key, "Orvo Setup: Deselected Tasks", 0, REG_SZ, reinterpret_cast<const BYTE*>("modea"), 6);
  RegCloseKey(key);
  Make();
  EXPECT_EQ(TaskNames(), (std::vector<std::string>{"desktop", "modeB"}));
  delete wizard;
  wizard = nullptr;
  InitSwitches.Tasks = {"modeA"};
  // The flag goes with the list: together they make the switch replace the stored selection as a
  // whole, so "desktop" is off again and only modeA remains.
  InitSwitches.TasksGiven = true;
  Make();
  // Deleted only now because the second form must still find the stored tasks; otherwise the test
  // would not show that the switch wins over them.
  RegDeleteKeyA(HKEY_CURRENT_USER, sub);
  EXPECT_EQ(TaskNames(), (std::vector<std::string>{"modeA"}));
}

TEST_F(Wizard, ForAnAdministratorTheMachineWideKeyComesFirst) {
  SetupData.Header.AppId = "OrvoWizardPrev";
  Option(TSetupHeaderOption::UsePreviousAppDir);
  const char* sub = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OrvoWizardPrev_ov1";
  // Both roots get the same key with different directories, so the text in the edit field tells
  // which one was read.
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(root, sub, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr), 0);
    const char* v = root == HKEY_LOCAL_MACHINE ? "C:\\Machine Dir" : "C:\\User Dir";
    RegSetValueExA(key, "Orvo Setup: App Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(v),
                   static_cast<DWORD>(strlen(v) + 1));
    RegCloseKey(key);
  }
  Make();
  EXPECT_EQ(wizard->DirEdit->Text(), L"C:\\Machine Dir");
  delete wizard;
  IsAdmin = false;
  // Built without StartWizard: the directory field is already filled by the constructor, which is
  // all this test looks at.
  wizard = new TWizardForm(nullptr, host);
  EXPECT_EQ(wizard->DirEdit->Text(), L"C:\\User Dir");
  delete wizard;
  // The switch wins over both stored directories, and its trailing backslash is removed.
  InitSwitches.Dir = "D:\\Switch Dir\\";
  wizard = new TWizardForm(nullptr, host);
  EXPECT_EQ(wizard->DirEdit->Text(), L"D:\\Switch Dir");
  RegDeleteKeyA(HKEY_CURRENT_USER, sub);
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, sub);
}

TEST_F(Wizard, LeavingTheOptionsPageWithTheOfferOnReachesTheReadyPage) {
  test::TChoiceLock choice;  // leaving the offer page writes the stored choice
  ToolbarOffer.Offered = true;
  ActiveLicenseText = "The agreement.";
  // A component entry brings the components page into the walk, so that there is a page between
  // the second offer and the ready page.
  SetupData.ComponentEntries.resize(1);
  SetupData.ComponentEntries[0].Name = "main";
  HasComponents = true;
  Make();
  wizard->NextButtonClick();
  ASSERT_EQ(wizard->CurPageID(), wpLicense);
  EXPECT_FALSE(wizard->NextButton->Enabled());
  wizard->LicenseAcceptedRadio->SetChecked(true);
  // The handler is called by hand after setting the state, as a user's click would do, so that
  // Next becomes available.
  wizard->LicenseAcceptedRadio->OnClick(wizard->LicenseAcceptedRadio);
  EXPECT_TRUE(wizard->NextButton->Enabled());
  wizard->DirEdit->SetText(L"C:\\Orvo Wizard Test Dir");
  std::vector<int> walk;
  // Each press records the page it leads to; the starting license page is not in the list. Five
  // presses are expected, and the limit of eight ends the loop if a page holds the walk.
  for (int i = 0; i < 8 && wizard->CurPageID() != wpReady; ++i) {
    wizard->NextButtonClick();
    walk.push_back(wizard->CurPageID());
  }
  // Offer after the license, the options page, the offer again, then onwards.
  EXPECT_EQ(walk, (std::vector<int>{wpCustomInfo, wpSelectDir, wpCustomInfo, wpSelectComponents, wpReady}));
}

TEST_F(Wizard, SilentRunsWalkWithoutAWindowAndAWrongPasswordAborts) {
  InstallMode = TSetupInstallMode::VerySilent;
  SuppressMsgBoxes = true;
  Make();
  EXPECT_FALSE(IsWindowVisible(wizard->Handle()));
  EXPECT_EQ(host.installs, 1);
  EXPECT_TRUE(wizard->Finished());
  delete wizard;
  wizard = nullptr;
  NeedPassword = true;
  // Both forms share the host, so the counter is set back to show that the second run asks for no
  // install.
  host.installs = 0;
  wizard = new TWizardForm(nullptr, host);
  // Nobody can be asked for the password in a silent run, so the walk ends with an exception at
  // the password page instead of waiting there.
  EXPECT_THROW(wizard->StartWizard(), EAbort);
  EXPECT_EQ(wizard->CurPageID(), wpPassword);
  EXPECT_EQ(host.installs, 0);
  SuppressMsgBoxes = false;
}

// A very silent run shows nothing: the wizard's controls all exist, their
// windows are made when something first asks for one, and what waited for the
// windows (the rich text, the About item) is in them then.
TEST_F(Wizard, AVerySilentRunMakesTheWindowsOnlyOnRequest) {
  ActiveLicenseText = "{\\rtf1 License {\\b terms}.}";
  struct Case { TSetupInstallMode mode; bool windowsAtOnce; };
  const Case cases[] = {{TSetupInstallMode::Normal, true},
                        {TSetupInstallMode::Silent, true},
                        {TSetupInstallMode::VerySilent, false}};
  for (const Case& c : cases) {
    InstallMode = c.mode;
    delete wizard;
    wizard = new TWizardForm(nullptr, host);
    SCOPED_TRACE(static_cast<int>(c.mode));
    EXPECT_TRUE(WizardFormExists);
    // These two checks must come before the text is read. Reading the memo asks for its window,
    // and with it the form's, so from then on the handles exist in every mode and the difference
    // can no longer be seen.
    EXPECT_EQ(wizard->HandleAllocated(), c.windowsAtOnce);
    EXPECT_EQ(wizard->LicenseMemo->HandleAllocated(), c.windowsAtOnce);
    EXPECT_EQ(wizard->LicenseMemo->Text(), L"License terms.");
    EXPECT_TRUE(wizard->LicenseMemo->HoldsRichText());
    EXPECT_TRUE(wizard->HandleAllocated());
    EXPECT_EQ(WizardFormHandle(), wizard->Handle());
    // GetMenuState returns -1 when the menu has no such item, so any other value means that the
    // About item is in the system menu.
    EXPECT_NE(GetMenuState(GetSystemMenu(wizard->Handle(), FALSE), 9999, MF_BYCOMMAND), static_cast<UINT>(-1));
  }
  // The walk of a very silent run leaves them unmade.
  delete wizard;
  InstallMode = TSetupInstallMode::VerySilent;
  SuppressMsgBoxes = true;
  Make();
  EXPECT_TRUE(wizard->Finished());
  EXPECT_FALSE(wizard->HandleAllocated());
  EXPECT_FALSE(wizard->OuterNotebook->HandleAllocated());
  // Asking for the form's handle is what makes the window here. The next check compares it with
  // the handle the form then holds, and the window stays hidden.
  HWND made = WizardFormHandle();
  EXPECT_TRUE(made && made == wizard->HandleIfAllocated());
  EXPECT_FALSE(IsWindowVisible(made));
  SuppressMsgBoxes = false;
  delete wizard;
  wizard = nullptr;
  EXPECT_FALSE(WizardFormExists);
  EXPECT_EQ(WizardFormHandle(), nullptr);
}

TEST_F(Wizard, ThePreparingPageStopsTheWalkWhenAnEarlierInstallIsIncomplete) {
  // Answers the wizard's question about an earlier install with yes. The press on the ready page
  // then leads to the preparing page, with Next disabled and Install never called.
  host.pending = true;
  Make();
  wizard->DirEdit->SetText(L"C:\\Orvo Wizard Test Dir");
  ASSERT_TRUE(WalkTo(wpReady));
  wizard->NextButtonClick();
  EXPECT_EQ(wizard->CurPageID(), wpPreparing);
  EXPECT_FALSE(wizard->NextButton->Enabled());
  EXPECT_TRUE(wizard->PreparingLabel->Visible());
  EXPECT_EQ(wizard->PreparingLabel->Caption(), L"#119 %1\r\n\r\n\r\n#23 %1");
  EXPECT_EQ(host.installs, 0);
}

}  // namespace
}  // namespace orvo

namespace orvo {
namespace {

TEST_F(Wizard, PlaceholdersAreFilledInThePageTexts) {
  SetupMessages[msgWelcomeText] = "[name/ver] needs [kb] KB ([mb] MB); [name]. [name]";
  SetupMessages[msgClickNext] = "Next.";
  // The fixture has already decoded the numbered texts, so the replaced ones need a second pass
  // before the form takes them.
  DecodeMessagesToUnicode();
  // 1048577 bytes are one more than 1024 KB or 1 MB. Rounding up gives 1025 whole kilobytes and,
  // in tenths, 1.1 megabytes. Both "[name]" marks are replaced, not just the first.
  MinimumSpace = 1048577;  // rounded up: 1,025 KB and 1.1 MB
  Make();
  EXPECT_EQ(wizard->WelcomeLabel2->Caption(),
            L"Test App 1.0 needs 1,025 KB (1.1 MB); Test App. Test App\r\n\r\nNext.");
  EXPECT_EQ(wizard->Caption(), L"#152 Test App");
}

}  // namespace
}  // namespace orvo

namespace orvo {
namespace {

TEST_F(Wizard, TooLittleFreeSpaceIsAskedAbout) {
  // The cast comes before the shift because 1 << 60 does not fit a 32-bit int.
  MinimumSpace = int64_t(1) << 60;  // more than any disk holds
  Make();
  ASSERT_TRUE(WalkTo(wpSelectDir));
  wizard->DirEdit->SetText(L"C:\\Orvo Wizard Test Dir");
  gAnswer = IDNO;
  wizard->NextButtonClick();
  EXPECT_EQ(BoxMessage(), msgDiskSpaceWarning);
  EXPECT_EQ(wizard->CurPageID(), wpSelectDir);
  gBoxes.clear();
  gAnswer = IDYES;
  wizard->NextButtonClick();
  EXPECT_EQ(BoxMessage(), msgDiskSpaceWarning);
  EXPECT_EQ(wizard->CurPageID(), wpReady);
}

// Holds what the last call of the browse function was given, plus the number of calls.
struct TBrowseCall {
  bool startMenu = false, appendName = false;
  std::wstring path, newFolder;
  int calls = 0;
} gBrowse;
bool FakeBrowse(TWizardForm&, bool startMenu, bool appendName, std::wstring& path, const std::wstring& newFolder) {
  ++gBrowse.calls;
  gBrowse.startMenu = startMenu;
  gBrowse.appendName = appendName;
  // The incoming path is recorded before it is overwritten: `path` is both the starting folder and
  // the place for the choice. The true result makes the form take the new value.
  gBrowse.path = path;
  gBrowse.newFolder = newFolder;
  path = startMenu ? L"Chosen Group" : L"D:\\Chosen";
  return true;
}

TEST_F(Wizard, BrowseButtonsOfferTheDefaultFolderNameAndTakeTheChoice) {
  Option(TSetupHeaderOption::AppendDefaultDirName);
  SetupData.Header.DefaultGroupName = "Orvo\\Test Group";
  // The browse function is shared by all forms, so the old one is kept and put back at the end;
  // later tests would otherwise get the fake.
  auto saved = TWizardForm::BrowseFunction;
  TWizardForm::BrowseFunction = &FakeBrowse;
  Make();
  wizard->DirBrowseButton->Click();
  EXPECT_EQ(gBrowse.calls, 1);
  EXPECT_FALSE(gBrowse.startMenu);
  EXPECT_TRUE(gBrowse.appendName);
  EXPECT_EQ(gBrowse.path, L"C:\\Test App");
  // The offered folder is the last part of the default: "C:\Test App" gives "Test App", and below
  // "Orvo\Test Group" gives "Test Group". The append option was set for directories only, hence
  // the false for groups.
  EXPECT_EQ(gBrowse.newFolder, L"Test App");
  EXPECT_EQ(wizard->DirEdit->Text(), L"D:\\Chosen");
  wizard->GroupBrowseButton->Click();
  EXPECT_TRUE(gBrowse.startMenu);
  EXPECT_FALSE(gBrowse.appendName);
  EXPECT_EQ(gBrowse.newFolder, L"Test Group");
  EXPECT_EQ(wizard->GroupEdit->Text(), L"Chosen Group");
  TWizardForm::BrowseFunction = saved;
}

TEST_F(Wizard, PreviousDataFillsThePagesAndSwitchesOverrideIt) {
  SetupData.Header.AppId = "OrvoWizardPrevAll";
  for (auto o : {TSetupHeaderOption::UsePreviousGroup, TSetupHeaderOption::UsePreviousUserInfo,
                 TSetupHeaderOption::UserInfoPage, TSetupHeaderOption::AllowNoIcons})
    Option(o);
  const char* sub = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OrvoWizardPrevAll_ov1";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, sub, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr), 0);
  // Writes through the open key, which therefore stays open until the end: a later step changes
  // the stored group between two forms.
  auto set = [&](const char* name, const char* value) {
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), static_cast<DWORD>(strlen(value) + 1));
  };
  set("Orvo Setup: Icon Group", "Earlier Group");
  set("Orvo Setup: No Icons", "");
  set("Orvo Setup: User Info: Name", "Earlier Name");
  set("Orvo Setup: User Info: Organization", "{code:Evil}");
  Make();
  EXPECT_EQ(wizard->GroupEdit->Text(), L"Earlier Group");
  EXPECT_TRUE(wizard->NoIconsCheck->Checked());
  EXPECT_FALSE(wizard->GroupEdit->Enabled());  // no icons: the group is not asked
  EXPECT_EQ(wizard->UserInfoNameEdit->Text(), L"Earlier Name");
  EXPECT_EQ(wizard->UserInfoOrgEdit->Text(), L"{code:Evil}");  // taken as stored
  delete wizard;
  set("Orvo Setup: Icon Group", "(Default)");
  wizard = new TWizardForm(nullptr, host);
  // A stored "(Default)" is not taken as a group name; the header's default group is used instead.
  EXPECT_EQ(wizard->GroupEdit->Text(), L"Test App");
  delete wizard;
  InitSwitches.Group = "Switch Group";
  wizard = new TWizardForm(nullptr, host);
  EXPECT_EQ(wizard->GroupEdit->Text(), L"Switch Group");
  RegCloseKey(key);
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, sub);
}

}  // namespace
}  // namespace orvo
