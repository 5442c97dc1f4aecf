/*
 * Tests the last handler for exceptions that nothing else caught, which finds the exception in
 * flight by itself and takes no argument. Report throws a given object and calls the handler while
 * it is being handled. The results are then read from the fixture's recorded boxes and from the
 * log.
 */
#include "setup/TopLevelException.h"

#include <stdexcept>

#include "LogFixture.h"
#include "base/Exception.h"

namespace orvo {
namespace {

using TopLevelExceptionTest = test::TLogFixture;

// E is deduced from the argument, so the throw copies the object with its own type and nothing is
// sliced off. The handler must run inside the catch block, because outside it there is no current
// exception.
template <typename E>
void Report(const E& e) {
  try {
    throw e;
  } catch (...) {
    HandleTopLevelException();
  }
}

TEST_F(TopLevelExceptionTest, EAbortIsOnlyLogged) {
  const std::string path = OpenFixedLog();
  Report(EAbort());
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(Lines(path), "Log opened.\nGot EAbort exception.\n");
}

TEST_F(TopLevelExceptionTest, OtherExceptionsAreLoggedAndShownWithAPeriod) {
  const std::string path = OpenFixedLog();
  // A period is added to "Access is denied" but not after the exclamation mark in "Stopped!", and
  // an empty message stays empty.
  Report(EFileError(5, "Access is denied"));
  Report(Exception("Stopped!"));
  Report(Exception(""));
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].text, L"Access is denied.");
  EXPECT_EQ(shown[0].caption, L"Error");
  EXPECT_EQ(shown[0].flags, static_cast<UINT>(MB_ICONERROR));
  EXPECT_EQ(shown[1].text, L"Stopped!");
  EXPECT_EQ(shown[2].text, L"");
  EXPECT_EQ(Lines(path),
            "Log opened.\n"
            "Exception message:\nMessage box (OK):\nAccess is denied.\nUser chose OK.\n"
            "Exception message:\nMessage box (OK):\nStopped!\nUser chose OK.\n"
            "Exception message:\nMessage box (OK):\n\nUser chose OK.\n");
}

TEST_F(TopLevelExceptionTest, SuppressedReportUsesTheErrorCaptionSlotAndOK) {
  const std::string path = OpenFixedLog();
  SuppressMsgBoxes = true;
  Report(Exception("Bad data"));
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(Lines(path), "Log opened.\nException message:\nDefaulting to OK for suppressed message box (OK):\nBad data.\n");
  SuppressMsgBoxes = false;
  // The report uses the caption slot of mbError, so a translated caption set for errors applies
  // here as well.
  SetMessageBoxCaption(mbError, "Fehler");
  Report(Exception("x"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, L"Fehler");
}

TEST_F(TopLevelExceptionTest, ForeignObjectsAreNamedByTheirClass) {
  try {
    throw std::runtime_error("not shown");
  } catch (...) {
    // The text is the type's name and not what(), so "not shown" must not appear. A thrown int
    // works the same way although it is no class.
    EXPECT_EQ(TopLevelExceptionText(), "std::runtime_error");
  }
  try {
    throw 42;
  } catch (...) {
    EXPECT_EQ(TopLevelExceptionText(), "int");
  }
  // The handlers above have ended, so no exception is current and the placeholder text is
  // returned.
  EXPECT_EQ(TopLevelExceptionText(), "[ExceptObject=nil]");
}

}  // namespace
}  // namespace orvo
