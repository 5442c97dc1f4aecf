// The application's exception display: an exception that escapes an event
// handler inside a modal loop, and a failing Check of the session's entry
// conditions, are logged, shown with the application title and suppressed.
#include "setup/AppExceptionHandler.h"

#include "LogFixture.h"
#include "base/Exception.h"
#include "base/ShouldProcessEntry.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "setup/SetupEntryConditions.h"
#include "setup/SetupSession.h"
#include "win/Application.h"
#include "win/Form.h"
#include "win/StdControls.h"

namespace orvo {
namespace {

// The fixture prepares the process-wide application object, installs the exception display and
// undoes both after each test. Errors reach the display in two ways: a button handler throws
// inside a real modal loop, or a script runner that raises is called through the session's entry
// conditions. The results are read in two places, the list of shown boxes and the lines of a log
// opened with OpenFixedLog. Boxes that are suppressed must appear in the log alone, and EAbort in
// neither.
class AppExceptionHandlerTest : public test::TLogFixture {
protected:
  void SetUp() override {
    // The base fixture is set up first and torn down last, so its log and box recording cover the
    // steps in between.
    TLogFixture::SetUp();
    TApplication::Instance().Initialize();
    TApplication::Instance().SetTitle(L"Setup - Orvo");
    InstallAppExceptionHandler();
  }
  void TearDown() override {
    // The application object outlives the test; a handler left here would still be called in later
    // tests.
    TApplication::Instance().OnException = nullptr;
    TApplication::Instance().SetTitle(L"");
    // Releases the runner that the entry conditions test put into this global, so that later tests
    // do not call into it.
    CodeRunner.reset();
    TLogFixture::TearDown();
  }

  // A modal form whose first button raises `thrown` when clicked; the click and
  // then the close are queued before the modal loop starts.
  template <typename E>
  int RunModalLoopThatRaises(const E& thrown) {
    TForm form(nullptr);
    form.SetClientSize(200, 100);
    auto* raising = new TButton(&form);
    raising->SetParent(&form);
    // Captures a copy and throws it with its static type E. This is why the function is a
    // template: through a plain Exception parameter an EAbort would be sliced and no longer be
    // recognised as the silent abort.
    raising->OnClick = [thrown](TObject*) { throw thrown; };
    auto* close = new TButton(&form);
    close->SetParent(&form);
    close->OnClick = [&form](TObject*) { form.SetModalResult(mrCancel); };
    // Messages can be posted only to windows that exist, so the form's handle is requested before
    // the clicks are queued.
    form.Handle();
    // Posted and not sent: a sent click would run the handler right here, outside the modal loop,
    // and the exception would leave this function.
    PostMessageW(raising->Handle(), BM_CLICK, 0, 0);
    PostMessageW(close->Handle(), BM_CLICK, 0, 0);
    // The result is mrCancel only if the loop survived the exception and went on to handle the
    // second click.
    return form.ShowModal();
  }
};

TEST_F(AppExceptionHandlerTest, AnExceptionEscapingAModalLoopIsLoggedAndSuppressed) {
  const std::string path = OpenFixedLog();
  SuppressMsgBoxes = true;
  EXPECT_EQ(RunModalLoopThatRaises(Exception("The language file is damaged")), mrCancel);  // the loop goes on
  EXPECT_TRUE(shown.empty());
  // The display adds a full stop to a message that has none. The log also says that OK was assumed
  // because the box was suppressed.
  EXPECT_EQ(Lines(path),
            "Log opened.\nException message:\nDefaulting to OK for suppressed message box (OK):\n"
            "The language file is damaged.\n");
}

TEST_F(AppExceptionHandlerTest, TheBoxHasTheApplicationTitleAndTheErrorIcon) {
  const std::string path = OpenFixedLog();
  SetMessageBoxCaption(mbError, "Error slot");  // not the caption of this display
  EXPECT_EQ(RunModalLoopThatRaises(EFileError(5, "Access is denied")), mrCancel);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, L"Access is denied.");
  EXPECT_EQ(shown[0].caption, L"Setup - Orvo");
  // MB_OK is zero, so the error icon's flag alone means a box with a single OK button.
  EXPECT_EQ(shown[0].flags, static_cast<UINT>(MB_ICONERROR));
  EXPECT_EQ(Lines(path), "Log opened.\nException message:\nMessage box (OK):\nAccess is denied.\nUser chose OK.\n");
}

TEST_F(AppExceptionHandlerTest, TheSilentAbortShowsNothing) {
  const std::string path = OpenFixedLog();
  // The loop still has to go on: the abort is swallowed without trace, not passed to the caller of
  // ShowModal.
  EXPECT_EQ(RunModalLoopThatRaises(EAbort()), mrCancel);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(Lines(path), "Log opened.\n");
}

// The session's Check calls: the script's failure goes through the same display.
class TRaisingCodeRunner : public TSetupCodeRunner {
public:
  bool FunctionExists(const std::string&) override { return true; }
  // This and the next two functions return the default they are given, so in this runner failures
  // come only from procedures and check calls.
  bool RunBooleanFunction(const std::string&, const std::vector<std::string>&, bool, bool d) override { return d; }
  std::string RunStringFunction(const std::string&, const std::vector<std::string>&, bool,
                                const std::string& d) override {
    return d;
  }
  int RunIntegerFunction(const std::string&, const std::vector<std::string>&, bool, int d) override { return d; }
  void RunProcedure(const std::string& name, const std::vector<std::string>&, bool) override { Raise(name); }
  bool RunCheckFunction(const std::string& name, const TExprParams&) override {
    if (name == "Passes") return true;
    Raise(name);
    // Not reached, since Raise throws on both of its paths; it is there to give the function a
    // return value.
    return false;
  }
  void RunCheckProcedure(const std::string& name, const TExprParams&) override { Raise(name); }

private:
  // The name selects the kind of failure: Aborts gives the silent abort, any other name an error
  // worded like a script's runtime error, with the name in its text so that each box can be traced
  // to its call.
  static void Raise(const std::string& name) {
    if (name == "Aborts") throw EAbort();
    throw Exception("Runtime Error (at 1:4):\r\n\r\n" + name + " failed");
  }
};

TEST_F(AppExceptionHandlerTest, FailingChecksAndBeforeAfterCallsUseTheDisplay) {
  const std::string path = OpenFixedLog();
  // Fixes the wrapper text that a failing Check is shown with, so that the comparison does not
  // depend on a loaded language.
  SetupMessages[msgErrorInternal] = "Internal error: %1";
  CodeRunner = std::make_unique<TRaisingCodeRunner>();
  auto& session = SetupEntryConditions();
  EXPECT_TRUE(ShouldProcessEntry(session, nullptr, nullptr, {"", "", "", "Passes"}));
  EXPECT_FALSE(ShouldProcessEntry(session, nullptr, nullptr, {"", "", "", "MyCheck"}));  // shown, skipped
  // The entry holds a whole call with an argument, but the runner receives the bare name, as the
  // text "MyBefore failed" shows.
  ProcessBeforeAfterInstall(session, "MyBefore('x')");
  ProcessBeforeAfterInstall(session, "Aborts");  // the silent abort shows nothing
  // Three calls failed and one of them was Aborts, which leaves the boxes of MyCheck and MyBefore.
  ASSERT_EQ(shown.size(), 2u);
  // A failing Check is wrapped twice, as an expression error and as an internal error. The full
  // stop is inside the quotation mark, so it was added to the script's text before the wrapping.
  // The procedure's error below is shown unwrapped.
  EXPECT_EQ(shown[0].text, L"Internal error: Expression error 'Runtime Error (at 1:4):\r\n\r\nMyCheck failed.'");
  EXPECT_EQ(shown[0].caption, L"Setup - Orvo");
  EXPECT_EQ(shown[0].flags, static_cast<UINT>(MB_ICONERROR));
  EXPECT_EQ(shown[1].text, L"Runtime Error (at 1:4):\r\n\r\nMyBefore failed.");
  EXPECT_EQ(shown[1].caption, L"Setup - Orvo");
  SuppressMsgBoxes = true;
  ProcessBeforeAfterInstall(session, "MyAfter");
  // The count stays at two because the third error went to the log alone.
  EXPECT_EQ(shown.size(), 2u);
  // Line breaks inside a message come back from the log as plain \n, although the box text has
  // \r\n. Between MyBefore and MyAfter nothing is logged for Aborts.
  EXPECT_EQ(Lines(path),
            "Log opened.\n"
            "Exception message:\nMessage box (OK):\nInternal error: Expression error 'Runtime Error (at 1:4):\n\n"
            "MyCheck failed.'\nUser chose OK.\n"
            "Exception message:\nMessage box (OK):\nRuntime Error (at 1:4):\n\nMyBefore failed.\nUser chose OK.\n"
            "Exception message:\nDefaulting to OK for suppressed message box (OK):\nRuntime Error (at 1:4):\n\n"
            "MyAfter failed.\n");
  // The message table is global, so the text set above is removed for the tests that follow.
  SetupMessages[msgErrorInternal].clear();
}

}  // namespace
}  // namespace orvo
