// Script pages on a real wizard form in this process (Win32 under Wine): each
// case script of cases/ builds pages through the factories, reads and writes
// their values and logs what it sees; the "// expect:" lines are compared.
// The layout rules are checked here against the pages the scripts built.
#include <windows.h>

#include "script/ScriptFunctions.h"  // before the script library's headers: it undoes windows.h's "pascal"

#include <gtest/gtest.h>

#include <regex>

#include "ScriptCaseFile.h"
#include "TestScriptHost.h"
#include "base/Exception.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "pascal/Compiler.h"
#include "scriptapi/ScriptDeclarations.h"
#include "setup/MainFormScriptClass.h"
#include "setup/MsgBox.h"
#include "setup/SetupSession.h"
#include "win/Application.h"
#include "win/StdControls.h"
#include "wizard/BitmapImage.h"
#include "wizard/NewCheckListBox.h"
#include "wizard/NewProgressBar.h"
#include "wizard/NewStaticText.h"
#include "wizard/PasswordEdit.h"
#include "wizard/RichEditViewer.h"
#include "wizard/WizardForm.h"
#include "wizard/WizardScriptClasses.h"
#include "wizard/WizardScriptPages.h"

namespace orvo {
namespace {

using testing_cases::ReadScriptCase;
using testing_cases::TScriptCase;

// Compiles a Pascal case script, runs its Main against a live TWizardForm and then inspects what
// the script left behind. RunCase compares the runtime error and the host's log with the case
// file; after that a test fetches pages by id to check their controls, or presses Next and sends
// messages so that the script's handlers run. The runner therefore stays loaded after Main, and
// the log keeps growing until the fixture is gone. In these scripts the first page has the id 100
// and later ones count up from there.
struct TFakeHost : TWizardHost {
  bool Install() override { return false; }
  void Finish() override {}
  void CloseQuery() override {}
  bool PreviousInstallNotCompleted() override { return false; }
  bool PostInstallReached() const override { return false; }
  void ShowAbout() override {}
};

// Pages that refuse a value may raise a message box; answering OK at once keeps the run from
// waiting for a user.
int QuietBox(const std::wstring&, const std::wstring&, UINT) { return IDOK; }

class ScriptPages : public ::testing::Test {
protected:
  void SetUp() override {
    InstallWizardScriptClasses();
    TApplication::Instance().Initialize();
    ResetSetupSessionForTest();
    // The built-in texts come first, then the two that the cases rely on, and the decoding last so
    // that it includes these changes. The ampersand in the Browse text is needed by the
    // accelerator check of the directory page.
    SetBuiltInSetupMessages();
    SetupMessages[msgErrorInternal] = "Internal error: %1";
    SetupMessages[msgButtonWizardBrowse] = "B&rowse...";
    DecodeMessagesToUnicode();
    SetMessageBoxFunction(&QuietBox);
    auto& h = SetupData.Header;
    h.AppName = ExpandedAppName = "Test App";
    h.AppVerName = ExpandedAppVerName = "Test App 1.0";
    h.DefaultDirName = "C:\\Test App";
    h.Options.SetBit(static_cast<unsigned>(TSetupHeaderOption::CreateAppDir), true);
    WinDir = "C:\\windows";
    wizard = new TWizardForm(nullptr, wizardHost);
    wizard->StartWizard();
    host->mode = scriptapi::TScriptModeState{false, true, true};
  }
  void TearDown() override {
    // The runner goes while the form and the pages its script refers to still exist; the session
    // data is reset last, after the form.
    runner.reset();
    delete wizard;
    SetMessageBoxFunction(nullptr);
    ResetSetupSessionForTest();
  }
  // Runs Main of the case file; the runtime error text ('' for none).
  std::string Run(const std::string& file, TScriptCase& c) {
    // Filled before anything can fail, so the caller has the expected output and error even when
    // Main ends in a runtime error.
    c = ReadScriptCase(std::string(ORVO_SCRIPT_PAGE_CASES) + "/" + file);
    pascal::TCompileResult r = pascal::CompileScript(c.source, file, scriptapi::ScriptDeclarations());
    // A script that does not compile is no expected outcome: the exception leaves the test and
    // fails it with the first compile error.
    if (!r.Ok()) throw Exception(r.errors[0]);
    runner = std::make_unique<TScriptRunner>();
    RegisterScriptFunctions(*runner, host);
    runner->LoadScript(r.code, "");
    try {
      runner->CallProcedure("Main", {TScriptArg::Placeholder()}, true);
    } catch (const Exception& e) {
      std::smatch m;
      // Kept in a named variable because the match holds iterators into the string, and m[1] is
      // read after the matching.
      const std::string msg = e.Message();
      // Cuts off the position, so "Runtime Error (at 12:34):", a blank line and "Text" give just
      // "Text", and a case file need not know where in the code it fails. [^]* also matches line
      // breaks, which keeps a message of several lines whole. Any other message is returned
      // unchanged.
      if (std::regex_match(msg, m, std::regex("Runtime Error \\(at [0-9]+:[0-9]+\\):\r\n\r\n([^]*)"))) return m[1].str();
      return msg;
    }
    return "";
  }
  // An empty error means that Main ran to its end. The log is not cleared afterwards, so tests
  // that trigger events later see Main's lines followed by those of the handlers.
  void RunCase(const std::string& file) {
    TScriptCase c;
    const std::string error = Run(file, c);
    EXPECT_EQ(c.runtimeError, error) << file;
    EXPECT_EQ(c.output, host->log) << file;
  }
  // Returns null, with a failure noted, when the page is not of type P. EXPECT_NE does not stop
  // the test, so callers check the pointer before they use it.
  template <class P>
  P* Page(int id) {
    auto* p = dynamic_cast<P*>(wizard->PageFromID(id));
    EXPECT_NE(p, nullptr) << id;
    return p;
  }
  // Expected positions go through the form's own scaling, so the checks do not depend on the font
  // or screen resolution.
  int SY(int n) const { return wizard->ScaleY(n); }

  TFakeHost wizardHost;
  TWizardForm* wizard = nullptr;
  // Shared with the runner through RegisterScriptFunctions; the tests read its log to see what the
  // script reported.
  std::shared_ptr<testing_host::TTestScriptHost> host = std::make_shared<testing_host::TTestScriptHost>();
  std::unique_ptr<TScriptRunner> runner;
};

TEST(ScriptClassBinding, EveryDeclaredClassMemberIsBound) {
  InstallMainFormScriptClass();
  // Comparing the list itself, not its length, makes a failure print the names of the missing
  // members.
  EXPECT_EQ(UnboundScriptClassMembers(), std::vector<std::string>{});
}

TEST_F(ScriptPages, QueryPage) {
  RunCase("query.pas");
  auto* p = Page<TInputQueryWizardPage>(100);
  ASSERT_TRUE(p);
  // sub-caption at the top as wide as the surface, ScaleY(14) + growth high
  TNewStaticText* sub = p->SubCaptionLabel();
  EXPECT_EQ(sub->Top(), 0);
  EXPECT_EQ(sub->Width(), p->SurfaceWidth());
  EXPECT_GE(sub->Height(), SY(14));
  // What the label needs beyond one line pushes everything below it down. If SY(14) is 14 and the
  // label is 28 high, growth is 14 and the first prompt sits at 24 + 14 = 38; with a prompt of one
  // line its edit follows at 38 + 16 = 54.
  const int growth = sub->Height() - SY(14);
  // the first row: prompt at ScaleY(24) + growth, edit ScaleY(16) below it
  ASSERT_TRUE(p->PromptLabels(0));
  EXPECT_EQ(p->PromptLabels(0)->Top(), SY(24) + growth);
  const int promptGrowth = p->PromptLabels(0)->Height() - SY(14);
  EXPECT_EQ(p->Edits(0)->Top(), SY(24) + growth + promptGrowth + SY(16));
  EXPECT_EQ(p->Edits(0)->Width(), p->SurfaceWidth());
  // the second row has no prompt: its edit is ScaleY(36) below the first
  EXPECT_EQ(p->PromptLabels(1), nullptr);
  EXPECT_EQ(p->Edits(1)->Top(), p->Edits(0)->Top() + SY(36));
  EXPECT_TRUE(p->Edits(0)->Password());
  EXPECT_FALSE(p->Edits(1)->Password());
  EXPECT_EQ(p->Edits(1)->Text(), L"typed by the script");
  EXPECT_EQ(p->Surface()->Parent(), wizard->InnerNotebook);
}

TEST_F(ScriptPages, OptionPage) {
  RunCase("option.pas");
  auto* p = Page<TInputOptionWizardPage>(100);
  ASSERT_TRUE(p);
  TNewCheckListBox* list = p->CheckListBox();
  // The same growth rule as on the query page, written in one step. At a scale of 1 with a
  // sub-caption of one line, top is 24 and the list takes the remaining 229 - 24 = 205 pixels.
  const int top = SY(24) + p->SubCaptionLabel()->Height() - SY(14);
  EXPECT_EQ(list->Top(), top);
  EXPECT_EQ(list->Height(), SY(229) - top);
  EXPECT_EQ(list->Width(), p->SurfaceWidth());
  // without ListBox: a plain group of buttons
  EXPECT_FALSE(list->BorderSingle());
  EXPECT_EQ(list->MinItemHeight(), SY(22));
  EXPECT_TRUE(list->WantTabs());
  auto* q = Page<TInputOptionWizardPage>(101);
  ASSERT_TRUE(q);
  EXPECT_TRUE(q->CheckListBox()->BorderSingle());
}

TEST_F(ScriptPages, DirectoryAndFilePages) {
  RunCase("dir_file.pas");
  auto* d = Page<TInputDirWizardPage>(100);
  ASSERT_TRUE(d);
  const int button = wizard->CalculateButtonWidth({L"B&rowse..."});
  EXPECT_EQ(d->Buttons(0)->Width(), button);
  // The button ends at the right edge of the surface and the edit stops ScaleX(10) before it: with
  // a surface of 400, a button of 75 and a scale of 1, the button starts at 325 and the edit is
  // 315 wide.
  EXPECT_EQ(d->Buttons(0)->Left(), d->SurfaceWidth() - button);
  EXPECT_EQ(d->Buttons(0)->Top(), d->Edits(0)->Top() - 1);
  EXPECT_EQ(d->Buttons(0)->Height(), wizard->NextButton->Height());
  EXPECT_EQ(d->Edits(0)->Width(), d->SurfaceWidth() - button - wizard->ScaleX(10));
  EXPECT_EQ(d->Edits(1)->Top(), d->Edits(0)->Top() + SY(36));
  // the first button keeps its accelerator, later ones do not
  EXPECT_EQ(d->Buttons(0)->Caption(), L"B&rowse...");
  // The same accelerator on two buttons of one page would be ambiguous.
  EXPECT_EQ(d->Buttons(1)->Caption(), L"Browse...");
  auto* f = Page<TInputFileWizardPage>(101);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Buttons(0)->Top(), f->Edits(0)->Top() - 1);
}

TEST_F(ScriptPages, MessageMemoAndProgressPages) {
  RunCase("output.pas");
  auto* m = Page<TOutputMsgWizardPage>(100);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->MsgLabel()->Top(), 0);
  EXPECT_EQ(m->MsgLabel()->Width(), m->SurfaceWidth());
  auto* memo = Page<TOutputMsgMemoWizardPage>(101);
  ASSERT_TRUE(memo);
  const int top = SY(24) + memo->SubCaptionLabel()->Height() - SY(14);
  EXPECT_EQ(memo->RichEditViewer()->Top(), top);
  EXPECT_EQ(memo->RichEditViewer()->Height(), SY(229) - top);
  EXPECT_TRUE(memo->RichEditViewer()->ReadOnly());
  auto* bare = Page<TOutputMsgMemoWizardPage>(102);
  ASSERT_TRUE(bare);
  // Without a sub-caption there is no label at all, so the viewer starts at 0 and gets the full
  // height.
  EXPECT_EQ(bare->SubCaptionLabel(), nullptr);
  EXPECT_EQ(bare->RichEditViewer()->Top(), 0);
  EXPECT_EQ(bare->RichEditViewer()->Height(), SY(229));
  auto* prog = Page<TOutputProgressWizardPage>(103);
  ASSERT_TRUE(prog);
  EXPECT_EQ(wizard->FindPageIndex(103), wizard->PageCount() - 1);  // after every other page
  EXPECT_EQ(prog->Msg2Label()->Top(), SY(16));
  EXPECT_EQ(prog->ProgressBar()->Top(), SY(42));
  EXPECT_EQ(prog->ProgressBar()->Height(), SY(21));
}

TEST_F(ScriptPages, CustomPagesWalkAndTheirEventsDecide) {
  RunCase("events.pas");
  ASSERT_EQ(wizard->CurPageID(), wpWelcome);
  wizard->NextButtonClick();
  // the query page after the welcome page; its OnNextButtonClick refuses an empty value
  EXPECT_EQ(wizard->CurPageID(), 100);
  wizard->NextButtonClick();
  EXPECT_EQ(wizard->CurPageID(), 100);
  // Both start as true, so only the script's handler can have turned them to false. The "TrueTrue"
  // in the log shows that it also received the incoming values.
  bool cancel = true, confirm = true;
  wizard->AskCancel(cancel, confirm);
  EXPECT_FALSE(cancel);
  EXPECT_FALSE(confirm);
  Page<TInputQueryWizardPage>(100)->SetValues(0, L"filled");
  wizard->NextButtonClick();
  // page 101 skips itself
  EXPECT_EQ(wizard->CurPageID(), wpSelectDir);
  EXPECT_EQ(host->log, (std::vector<std::string>{"activate 100", "next 100 ''", "cancel 100 TrueTrue", "next 100 'filled'"}));
}

TEST_F(ScriptPages, ADirectoryPageRefusesAnInvalidNameBeforeItsEvent) {
  RunCase("dir_check.pas");
  wizard->NextButtonClick();
  ASSERT_EQ(wizard->CurPageID(), 100);
  wizard->NextButtonClick();
  EXPECT_EQ(wizard->CurPageID(), 100);
  // The empty log proves the order: the page's own check refuses the name before the script's
  // event is called. Once the name is valid, the event runs and logs it.
  EXPECT_TRUE(host->log.empty());
  Page<TInputDirWizardPage>(100)->SetValues(0, L"C:\\Orvo Good Name");
  wizard->NextButtonClick();
  EXPECT_EQ(wizard->CurPageID(), wpSelectDir);
  EXPECT_EQ(host->log, std::vector<std::string>{"page event with C:\\Orvo Good Name"});
}

// This case and the plain ones below have their whole check in the case file: RunCase compares the
// log and the runtime error, and nothing is inspected afterwards.
TEST_F(ScriptPages, ObjectsFreedByTheirOwnerAreAnErrorInTheScript) { RunCase("freed.pas"); }

TEST_F(ScriptPages, CustomForm) { RunCase("form.pas"); }

TEST_F(ScriptPages, CustomFormShownModally) { RunCase("modal.pas"); }
TEST_F(ScriptPages, TimerWithItsHandlerAssignedLast) { RunCase("timer.pas"); }
TEST_F(ScriptPages, FormCloseEventsWithVarArguments) { RunCase("close.pas"); }

TEST_F(ScriptPages, WizardMembersAndControlMembers) { RunCase("controls.pas"); }

// The script's handlers get the keys, characters, buttons, shift state and
// positions of the messages, and what they change in var arguments is what
// the control then handles.
TEST_F(ScriptPages, KeyAndMouseEventsOfStandardControls) {
  RunCase("keys.pas");
  auto* page = wizard->PageFromID(100);
  ASSERT_TRUE(page);
  TEdit* edit = nullptr;
  // The script's edit is reachable only as a component of its page, so it is looked up by type and
  // name.
  for (int i = 0; i < page->ComponentCount(); ++i)
    if (auto* e = dynamic_cast<TEdit*>(page->Components(i)); e && e->Name() == L"KeyEdit") edit = e;
  ASSERT_TRUE(edit);
  HWND h = edit->Handle();
  BYTE keys[256];
  ASSERT_TRUE(GetKeyboardState(keys));
  // A sent message does not change the keyboard state, so Shift is marked as held by setting the
  // high bit, and released again before the next message.
  keys[VK_SHIFT] = 0x80;
  SetKeyboardState(keys);
  SendMessageW(h, WM_KEYDOWN, 'A', 1);
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
  // WM_CHAR is sent separately because a WM_KEYDOWN that bypasses the message loop is not
  // translated into a character. The handler replaces the 'a', so the edit receives "b".
  SendMessageW(h, WM_CHAR, 'a', 1);
  EXPECT_EQ(edit->Text(), L"b");
  // With the caret before the "b", Delete would remove it; the unchanged text shows that the
  // handler cancelled the key.
  SendMessageW(h, EM_SETSEL, 0, 0);
  SendMessageW(h, WM_KEYDOWN, VK_DELETE, 1);
  EXPECT_EQ(edit->Text(), L"b");
  SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
  SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(5, 6));
  // (no right button release: the edit would open its context menu)
  SendMessageW(h, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(7, 8));
  // 65 is 'A' with Shift held, and 46 is VK_DELETE without it. Button 0 is the left and 1 the
  // right one, and the positions are those packed into the messages.
  EXPECT_EQ(host->log, (std::vector<std::string>{"handlers set", "down KeyEdit 65 True False", "press a",
                                                 "down KeyEdit 46 False False", "mouse 0 False 5,6",
                                                 "mouse 1 False 7,8"}));
}

// The images hold the pictures the script gave them.
TEST_F(ScriptPages, BitmapImagePictures) {
  RunCase("bitmap.pas");
  auto* page = wizard->PageFromID(100);
  ASSERT_TRUE(page);
  std::vector<TBitmapImage*> images;
  for (int i = 0; i < page->ComponentCount(); ++i)
    if (auto* b = dynamic_cast<TBitmapImage*>(page->Components(i))) images.push_back(b);
  // A fatal check, since the three images are indexed below.
  ASSERT_EQ(images.size(), 3u);
  // Reads the size from the bitmap handle itself, not from the control, and gives "none" when
  // there is no bitmap or it cannot be queried.
  auto size = [](TBitmapImage* b) {
    BITMAP info{};
    if (!b->Bitmap() || !GetObjectW(b->Bitmap(), sizeof info, &info)) return std::string("none");
    return std::to_string(info.bmWidth) + "x" + std::to_string(info.bmHeight);
  };
  EXPECT_EQ(size(images[0]), "30x20");
  EXPECT_EQ(size(images[1]), "none");
  EXPECT_EQ(size(images[2]), "7x20");
}

}  // namespace
}  // namespace orvo
