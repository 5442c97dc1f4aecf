/*
 * Tests reading version numbers and asking whether a file is protected by the system. PE files are
 * taken from the running system, while VxD files are built in memory by MakeVxd and then damaged
 * one property at a time, to check that each limit gives false. The protection tests replace the
 * lookup of the system function with fakes that count lookups and record the name asked for.
 */
#include "install/VersionNumbers.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "TestFolder.h"
#include "base/PathFunc.h"
#include "install/ProtectedFile.h"
#include "win/FileFunc.h"
#include "win/SystemFunc.h"

namespace orvo {
namespace {

// Stores the low byte first, as these file headers expect: 0x80 becomes 80 00 00 00. The string
// must already be long enough.
void Put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A VxD with an LE header whose version resource holds a 16-bit VS_VERSION_INFO block.
std::string MakeVxd(uint32_t ms, uint32_t ls, uint32_t declaredSize = 0, uint32_t resLength = 100) {
  std::string block(72, '\0');
  block[0] = 72;                               // wLength
  block[2] = 52;                               // wValueLength
  // 15 letters and their null fill bytes 4 to 19, so the 52-byte fixed information starts at 20
  // and ends the block at 72.
  std::memcpy(&block[4], "VS_VERSION_INFO", 16);
  VS_FIXEDFILEINFO fi{};
  fi.dwSignature = 0xFEEF04BD;
  fi.dwStrucVersion = 0x10000;
  fi.dwFileVersionMS = ms;
  fi.dwFileVersionLS = ls;
  std::memcpy(&block[20], &fi, sizeof fi);
  std::string file(0x80, '\0');
  file[0] = 'M';
  file[1] = 'Z';
  // Offset 60 of the MZ header says where the LE header starts.
  Put32(file, 60, 0x80);
  std::string le(196, '\0');
  le[0] = 'L';
  le[1] = 'E';
  uint32_t resOffset = 0x80 + 196;
  // Offset and length of the version resource, which begins right after the LE header, at 0x80 +
  // 196 = 324.
  Put32(le, 0xB8, resOffset);
  Put32(le, 0xBC, resLength);
  std::string header(12, '\0');
  // The size of the version block stands in the last four bytes of the resource header.
  Put32(header, 8, declaredSize ? declaredSize : static_cast<uint32_t>(block.size()));
  return file + le + header + block;
}

TEST(GetVersionNumbers, ReadsPEVersionResources) {
  DWORD ms = 0, ls = 0;
  ASSERT_TRUE(GetVersionNumbers(GetSystemDir() + "\\kernel32.dll", ms, ls));
  EXPECT_NE(ms, 0u);
  VS_FIXEDFILEINFO fi{};
  ASSERT_TRUE(GetVersionInfo(GetSystemDir() + "\\kernel32.dll", fi));
  EXPECT_EQ(fi.dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fi.dwFileVersionMS, ms);
}

TEST(GetVersionNumbers, FilesWithoutVersionInformation) {
  TTestFolder dir;
  dir.WriteFile("plain.txt", "no version here");
  DWORD ms = 1, ls = 1;
  EXPECT_FALSE(GetVersionNumbers(dir / "plain.txt", ms, ls));
  EXPECT_FALSE(GetVersionNumbers(dir / "missing.dll", ms, ls));
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  EXPECT_FALSE(GetVersionNumbers(self, ms, ls));  // the test program carries no version resource
}

TEST(GetVersionNumbers, ReadsTheResourceOfAVxdItself) {
  TTestFolder dir;
  dir.WriteFile("good.vxd", MakeVxd(0x00040000, 0x000A0003));
  DWORD ms = 0, ls = 0;
  ASSERT_TRUE(GetVersionNumbers(dir / "good.vxd", ms, ls));
  // Each half holds two 16-bit parts, so these values stand for version 4.0.10.3.
  EXPECT_EQ(ms, 0x00040000u);
  EXPECT_EQ(ls, 0x000A0003u);
  struct Bad {
    const char* name;
    std::string data;
  };
  std::string notLe = MakeVxd(1, 2);
  // Spoils the second letter of the "LE" signature and leaves the rest valid.
  notLe[0x80 + 1] = 'X';
  std::string notMz = MakeVxd(1, 2);
  notMz[0] = 'Z';
  const Bad bad[] = {
      {"toobig.vxd", MakeVxd(1, 2, 0x100001)},  // declared size above 1 MB
      {"short.vxd", MakeVxd(1, 2, 0, 12)},      // resource length must exceed 12
      {"truncated.vxd", MakeVxd(1, 2, 500)},    // claims more bytes than the file has
      {"notle.vxd", notLe},
      {"notmz.vxd", notMz},
      {"tiny.vxd", "MZ"},
  };
  for (const auto& b : bad) {
    dir.WriteFile(b.name, b.data);
    EXPECT_FALSE(GetVersionNumbers(dir / b.name, ms, ls)) << b.name;
  }
}

// IsProtectedSystemFile through a replaced "SfcIsFileProtected".
std::wstring g_asked;
int g_lookups = 0;
int __stdcall FakeSfcIsFileProtected(void*, const wchar_t* name) {
  g_asked = name;
  // "kernel32.dll" has 12 characters. The length is tested first, because the subtraction would
  // otherwise point before the start of a shorter name.
  return g_asked.size() >= 12 && _wcsicmp(g_asked.c_str() + g_asked.size() - 12, L"kernel32.dll") == 0;
}
TSfcIsFileProtectedFn FakeLookup() {
  ++g_lookups;
  return &FakeSfcIsFileProtected;
}
// Plays a system that does not have the function.
TSfcIsFileProtectedFn MissingLookup() {
  ++g_lookups;
  return nullptr;
}

TEST(IsProtectedSystemFile, AsksWithTheFullPathAndLooksUpOnce) {
  TTestFolder dir;
  SetCurrentDirectoryA(dir.Path().c_str());
  SetSfcLookupForTest(&FakeLookup);
  g_lookups = 0;
  EXPECT_TRUE(IsProtectedSystemFile(GetSystemDir() + "\\KERNEL32.DLL"));
  EXPECT_FALSE(IsProtectedSystemFile("relative.dll"));
  std::wstring expected(dir.Path().begin(), dir.Path().end());
  // The relative name is completed with the current directory before the question is asked.
  EXPECT_EQ(g_asked, expected + L"\\relative.dll");
  // Two questions but one lookup: the function found is kept.
  EXPECT_EQ(g_lookups, 1);
  SetSfcLookupForTest(&MissingLookup);
  EXPECT_FALSE(IsProtectedSystemFile(GetSystemDir() + "\\kernel32.dll"));
  EXPECT_FALSE(IsProtectedSystemFile(GetSystemDir() + "\\kernel32.dll"));
  // Installing another lookup drops the kept result, which makes the second lookup. That a
  // function was not found is remembered too, so the second question adds none.
  EXPECT_EQ(g_lookups, 2);
  SetSfcLookupForTest(nullptr);
  EXPECT_FALSE(IsProtectedSystemFile(GetSystemDir() + "\\kernel32.dll"));  // Wine's answer
  // Leaves the scratch folder before its destructor runs, because Windows does not remove a
  // process's current directory.
  SetCurrentDirectoryA(GetWinDir().c_str());
}

}  // namespace
}  // namespace orvo
