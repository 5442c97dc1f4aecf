/*
 * Runs the line reader and the appending writer on real files and compares exact bytes. WriteBytes
 * and ReadBytes use TFile, below the text classes, so no line ending is added or changed on the
 * way. ReadAllLines collects the lines for the table of reader cases and also checks the error at
 * the end of the file. Writers live in inner scopes because they open the file without sharing,
 * and ReadBytes can open it only after they are gone. The last test repeats one append, failing a
 * later system call each time, until a run gets through.
 */
#include "win/TextFile.h"

#include <gtest/gtest.h>

#include <vector>

#include "../TestTempDir.h"
#include "base/Exception.h"

namespace orvo {
namespace {

// CreateAlways drops what an earlier case left behind; with empty bytes the result is a file of
// length zero.
void WriteBytes(const std::string& path, const std::string& bytes) {
  TFile f(path, FileCreateMode::CreateAlways, FileAccessMode::Write, FileShareMode::None);
  if (!bytes.empty()) f.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Sizes the string first and then demands exactly that many bytes. An empty file skips the read.
std::string ReadBytes(const std::string& path) {
  TFile f(path, FileCreateMode::OpenExisting, FileAccessMode::Read, FileShareMode::Read);
  std::string s(static_cast<size_t>(f.Size()), '\0');
  if (!s.empty()) f.ReadExact(s.data(), static_cast<uint32_t>(s.size()));
  return s;
}

std::vector<std::string> ReadAllLines(const std::string& path) {
  TTextFileReader r(path, FileCreateMode::OpenExisting, FileAccessMode::Read, FileShareMode::Read);
  std::vector<std::string> lines;
  while (!r.AtEnd()) lines.push_back(r.ReadLine());
  try {
    // Reading on after AtEnd must raise and not return an empty line, which would look like real
    // content. Code 38 is ERROR_HANDLE_EOF.
    r.ReadLine();
    ADD_FAILURE() << "ReadLine past the end did not raise";
  } catch (const EFileError& e) {
    EXPECT_EQ(e.ErrorCode(), 38u);
  }
  return lines;
}

TEST(TTextFileReader, SplitsAtCrLfAndCrLfAcrossBufferLoads) {
  const size_t B = TTextFileReader::kBufferSize;
  // Lengths are chosen around the buffer size B. After B - 1 letters a CR is the last byte of the
  // first load and its LF the first byte of the second; after B letters the LF itself opens the
  // second load; 3 * B + 7 letters need four loads.
  const std::string x(B - 1, 'x'), full(B, 'f'), longLine(3 * B + 7, 'z');
  // A terminator ends a line and does not begin another, so "a\n\nb\n" gives three lines and a
  // lone "\r\n" gives one empty line.
  struct Case { const char* name; std::string bytes; std::vector<std::string> lines; };
  const Case cases[] = {
      {"crlf", "a\r\nb", {"a", "b"}},
      {"cr cr", "a\r\rb", {"a", "", "b"}},
      {"lf lf, final terminator", "a\n\nb\n", {"a", "", "b"}},
      {"lone crlf", "\r\n", {""}},
      {"no terminator", "x", {"x"}},
      {"lf cr is two terminators", "a\n\rb", {"a", "", "b"}},
      {"crlf split across loads", x + "\r\ny", {x, "y"}},
      {"cr at the end of a load, cr next", x + "\r\ry", {x, "", "y"}},
      {"lf first in the next load", full + "\nq", {full, "q"}},
      {"line over several loads", longLine + "\r\nw\r", {longLine, "w"}},
      {"cr as the very last byte of a load", x + "\r", {x}},
  };
  test::TTempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir.File("t.txt"), c.bytes);
    EXPECT_EQ(ReadAllLines(dir.File("t.txt")), c.lines);
  }
}

// Zero bytes mean no lines at all, unlike a file holding just "\r\n", which has one empty line.
TEST(TTextFileReader, EmptyFileIsAtEndAndReadLineRaises38) {
  test::TTempDir dir;
  WriteBytes(dir.File("e.txt"), "");
  TTextFileReader r(dir.File("e.txt"), FileCreateMode::OpenExisting, FileAccessMode::Read, FileShareMode::Read);
  EXPECT_TRUE(r.AtEnd());
  EXPECT_THROW(r.ReadLine(), EFileError);
}

// Before its first text the writer looks at the last byte. A letter gets CR LF, a lone CR gets
// just the missing LF, and a final LF or an empty file gets nothing.
TEST(TTextFileWriter, AppendsOnAFreshLine) {
  struct Case { const char* name; bool exists; const char* before; const char* after; };
  const Case cases[] = {
      {"ends in a letter", true, "abc", "abc\r\nx\r\n"},
      {"ends in CR", true, "abc\r", "abc\r\nx\r\n"},
      {"ends in LF", true, "abc\n", "abc\nx\r\n"},
      {"ends in CR LF", true, "abc\r\n", "abc\r\nx\r\n"},
      {"empty", true, "", "x\r\n"},
      {"new file", false, "", "x\r\n"},
  };
  test::TTempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("w.txt");
    // Makes the "new file" case start without a file; when there is nothing to delete, the failure
    // does not matter.
    DeleteFileA(path.c_str());
    if (c.exists) WriteBytes(path, c.before);
    {
      // Write-only access: the writer widens it to read the last byte.
      TTextFileWriter w(path, FileCreateMode::OpenAlways, FileAccessMode::Write, FileShareMode::None);
      w.WriteLine("x");
    }
    EXPECT_EQ(ReadBytes(path), c.after);
  }
}

TEST(TTextFileWriter, OnlyTheFirstWriteChecksAndAllWritesLandAtTheEnd) {
  test::TTempDir dir;
  const std::string path = dir.File("w.txt");
  WriteBytes(path, "head");
  {
    TTextFileWriter w(path, FileCreateMode::OpenExisting, FileAccessMode::ReadWrite, FileShareMode::None);
    w.WriteText("a");
    // The file now ends in "a", but no line break is added: the check belongs to the first write
    // alone. WriteText adds no terminator either, so a, b and c form one line.
    w.WriteText("b");
    w.WriteLine("c");
    w.WriteText("");
  }
  EXPECT_EQ(ReadBytes(path), "head\r\nabc\r\n");
}

}  // namespace
}  // namespace orvo

#include "win/Syscall.h"

namespace orvo {
namespace {

// Fails each file call of an append in turn: every failure must surface as
// EFileError with the injected code, and the first run that gets through
// must produce the right file.
TEST(TTextFileWriter, EveryFailedCallOfAnAppendSurfacesAsEFileError) {
  test::TTempDir dir;
  const std::string path = dir.File("f.txt");
  int failures = 0;
  for (int n = 1;; ++n) {
    // Stops the loop if the fault fires on every round, which would otherwise never end.
    ASSERT_LT(n, 100) << "the append never got through";
    // Runs while the seam is disarmed, and restores the file because a failed round may have left
    // half an append.
    WriteBytes(path, "abc");
    sys::TSyscallFault::Arm("", n, ERROR_DISK_FULL);
    try {
      TTextFileWriter w(path, FileCreateMode::OpenExisting, FileAccessMode::Write, FileShareMode::None);
      w.WriteLine("x");
    } catch (const EFileError& e) {
      EXPECT_EQ(e.ErrorCode(), static_cast<uint32_t>(ERROR_DISK_FULL)) << "call " << n;
      ++failures;
    }
    const bool fired = sys::TSyscallFault::Fired();
    sys::TSyscallFault::Disarm();
    // A fault that did not fire means the append made fewer than n wrapped calls. With seven calls
    // this happens at n = 8, and the file of that round is the one checked below.
    if (!fired) break;
  }
  // Open, size, seek, read the last byte, write CR LF, seek to the end, write the line.
  EXPECT_EQ(failures, 7);
  EXPECT_EQ(ReadBytes(path), "abc\r\nx\r\n");
}

}  // namespace
}  // namespace orvo
