/*
 * Exercises the file object against real files, a pipe and injected system failures. The failure
 * tests put FAIL() after the call that must throw and then inspect the caught EFileError, since
 * the code and text matter as well as the throw. The fault tests arm an error for a chosen system
 * call, drive TFile into it and read the counters back. The armed fault is static state shared by
 * the tests, so a guard object clears it when each of them ends.
 */
#include "win/File.h"

#include <gtest/gtest.h>

#include "../TestTempDir.h"
#include "base/Exception.h"
#include "win/Syscall.h"
#include "win/SysErrorMessage.h"

namespace orvo {
namespace {

// Creates the file or replaces its content; an empty string leaves a file of zero length without a
// write call.
void WriteBytes(const std::string& path, const std::string& bytes) {
  TFile f(path, FileCreateMode::CreateAlways, FileAccessMode::Write, FileShareMode::None);
  if (!bytes.empty()) f.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Disarms in the destructor, so a test that leaves early through FAIL() doesn't pass its fault on
// to the next one.
struct SyscallFaultGuard {
  ~SyscallFaultGuard() { sys::TSyscallFault::Disarm(); }
};

TEST(TFile, ReadExactPastTheEndRaisesError38) {
  test::TTempDir dir;
  WriteBytes(dir.File("three"), "abc");
  TFile f(dir.File("three"), FileCreateMode::OpenExisting, FileAccessMode::Read, FileShareMode::Read);
  char buf[4];
  try {
    // Only three bytes are there for the four requested; 38 is ERROR_HANDLE_EOF.
    f.ReadExact(buf, 4);
    FAIL() << "no exception";
  } catch (const EFileError& e) {
    EXPECT_EQ(e.ErrorCode(), 38u);
    EXPECT_EQ(e.Message(), SysErrorMessage(38));
    EXPECT_FALSE(e.Message().empty());
  }
  // Goes back to the start, because the failed read may have moved the position.
  f.Seek(0);
  f.ReadExact(buf, 3);
  EXPECT_EQ(std::string(buf, 3), "abc");
  // At the end of the file a plain Read reports 0 bytes, where ReadExact raises an error.
  EXPECT_EQ(f.Read(buf, 4), 0u);
}

TEST(TFile, SixtyFourBitPositionsAndCappedSizeOfASparse3GBFile) {
  test::TTempDir dir;
  TFile f(dir.File("big"), FileCreateMode::CreateAlways, FileAccessMode::ReadWrite, FileShareMode::None);
  // 3 * 2^30 = 3221225472, which is above 0x7FFFFFFF (2147483647), so the capped size must differ
  // from the real one.
  const uint64_t size = 3ull << 30;
  f.Seek(size);
  EXPECT_EQ(f.Position(), size);
  f.Truncate();  // extends the file to the position, sparse on the host
  EXPECT_EQ(f.Size(), size);
  EXPECT_EQ(f.CappedSize(), 0x7FFFFFFF);
  // The write fills the last byte of the file, so the size stays the same.
  f.Seek(size - 1);
  f.Write("z", 1);
  // Moves away from the end first, so that SeekToEnd has a distance to cover.
  f.Seek32(0x10);
  f.SeekToEnd();
  EXPECT_EQ(f.Position(), size);
  f.Seek(5);
  f.Truncate();
  // A size below the cap is returned as it is.
  EXPECT_EQ(f.CappedSize(), 5);
}

TEST(TFile, OpenFailureCarriesTheSystemCodeAndText) {
  test::TTempDir dir;
  try {
    TFile f(dir.File("missing"), FileCreateMode::OpenExisting, FileAccessMode::Read, FileShareMode::Read);
    FAIL() << "no exception";
  } catch (const EFileError& e) {
    EXPECT_EQ(e.ErrorCode(), static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(e.Message(), SysErrorMessage(ERROR_FILE_NOT_FOUND));
  }
  // The file now exists, so CreateNew must refuse it.
  WriteBytes(dir.File("x"), "");
  EXPECT_THROW(TFile(dir.File("x"), FileCreateMode::CreateNew, FileAccessMode::Write, FileShareMode::None),
               EFileError);
}

TEST(TFile, ACodeWithoutSystemTextGetsTheFallbackMessage) {
  try {
    // 0x2000ABCD is 536914893 in decimal, the number in the expected text. Bit 29 marks
    // application-defined codes, for which the system has no message.
    RaiseFileError(0x2000ABCD);
  } catch (const EFileError& e) {
    EXPECT_EQ(e.Message(), "File I/O error 536914893");
  }
}

TEST(TFile, BrokenPipeOnABorrowedHandleIsTheEndOfData) {
  HANDLE r, w;
  ASSERT_TRUE(CreatePipe(&r, &w, nullptr, 0));
  DWORD n;
  WriteFile(w, "ab", 2, &n, nullptr);
  // With the write end closed, the first read still gets the two buffered bytes; the next meets
  // ERROR_BROKEN_PIPE, which Read turns into 0 bytes.
  CloseHandle(w);
  {
    TFile f(r);
    char buf[8];
    EXPECT_EQ(f.Read(buf, 8), 2u);
    EXPECT_EQ(f.Read(buf, 8), 0u);
  }
  // The borrowed handle is still open after the object is gone.
  EXPECT_TRUE(CloseHandle(r));
}

TEST(SyscallFault, TheNthCallFailsWithTheArmedError) {
  SyscallFaultGuard guard;
  test::TTempDir dir;
  TFile f(dir.File("w"), FileCreateMode::CreateAlways, FileAccessMode::Write, FileShareMode::None);
  sys::TSyscallFault::Arm("WriteFile", 3, ERROR_DISK_FULL);
  f.Write("1", 1);
  f.Write("2", 1);
  try {
    f.Write("3", 1);
    FAIL() << "no exception";
  } catch (const EFileError& e) {
    EXPECT_EQ(e.ErrorCode(), static_cast<uint32_t>(ERROR_DISK_FULL));
  }
  EXPECT_TRUE(sys::TSyscallFault::Fired());
  EXPECT_EQ(sys::TSyscallFault::Calls(), 3);
  f.Write("4", 1);  // a one-shot fault: later calls reach the system
  // "1", "2" and "4" reached the file; the failed "3" added nothing.
  EXPECT_EQ(f.Size(), 3u);
}

TEST(TFile, FlushReachesTheSystemAndReportsItsFailure) {
  SyscallFaultGuard guard;
  test::TTempDir dir;
  TFile f(dir.File("f"), FileCreateMode::CreateAlways, FileAccessMode::Write, FileShareMode::None);
  f.Write("abc", 3);
  // Without a fault the flush must pass, so the failure below comes from the armed error.
  f.Flush();
  sys::TSyscallFault::Arm("FlushFileBuffers", 1, ERROR_DISK_FULL);
  try {
    f.Flush();
    FAIL() << "no exception";
  } catch (const EFileError& e) {
    EXPECT_EQ(e.ErrorCode(), static_cast<uint32_t>(ERROR_DISK_FULL));
  }
}

TEST(SyscallFault, PersistentFaultsAndNameFilter) {
  SyscallFaultGuard guard;
  test::TTempDir dir;
  // The last argument keeps the fault armed after it fires. A one-shot fault would let the second
  // pass open the file and reach FAIL().
  sys::TSyscallFault::Arm("", 1, ERROR_ACCESS_DENIED, true);
  for (int i = 0; i < 2; ++i) {
    try {
      TFile f(dir.File("p"), FileCreateMode::CreateAlways, FileAccessMode::Write, FileShareMode::None);
      FAIL() << "no exception";
    } catch (const EFileError& e) {
      EXPECT_EQ(e.ErrorCode(), static_cast<uint32_t>(ERROR_ACCESS_DENIED));
    }
  }
  // Arming again replaces the persistent fault and clears the counters. Opening a file makes no
  // ReadFile call, so the fault neither fires nor counts.
  sys::TSyscallFault::Arm("ReadFile", 1, ERROR_ACCESS_DENIED);
  TFile f(dir.File("p"), FileCreateMode::CreateAlways, FileAccessMode::ReadWrite, FileShareMode::None);
  EXPECT_FALSE(sys::TSyscallFault::Fired());
  EXPECT_EQ(sys::TSyscallFault::Calls(), 0);
}

}  // namespace
}  // namespace orvo
