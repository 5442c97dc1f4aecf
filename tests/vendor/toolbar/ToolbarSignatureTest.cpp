// A downloaded installer runs only with a valid signature by the expected
// publisher: the real check refuses the unsigned, the tampered and the
// foreign-signed fixture (each deleted, nothing started) and starts the one
// signed by the expected publisher, which records its quoted command line and
// hidden start; a stand-in check sees the file held against writers, renames
// and deletion while it checks.
#include <windows.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "vendor/SignedProgram.h"

using namespace orvo;

namespace {

const std::wstring kPublisher = L"Orvo Test Publisher";

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// What the stand-in check saw of the file while it held it.
struct TSeen {
  DWORD OpenForWrite = 0, Rename = 0, Delete = 0;
  bool Called = false;
};
TSeen gSeen;
std::wstring gStandInSigner;
std::string gPath;

TCodeSignature StandIn(HANDLE, const std::wstring&) {
  gSeen.Called = true;
  HANDLE w = CreateFileA(gPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  gSeen.OpenForWrite = w == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  if (w != INVALID_HANDLE_VALUE) CloseHandle(w);
  gSeen.Rename = MoveFileA(gPath.c_str(), (gPath + ".moved").c_str()) ? 0 : GetLastError();
  gSeen.Delete = DeleteFileA(gPath.c_str()) ? 0 : GetLastError();
  TCodeSignature s;
  s.Trusted = !gStandInSigner.empty();
  s.Signer = gStandInSigner;
  return s;
}

class ToolbarSignature : public ::testing::Test {
protected:
  void SetUp() override {
    char tmp[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp);
    // Temporary folders have blanks: so has this one. Beside it lies a
    // program that an unquoted command line "...\inner dir\installer.exe"
    // would start instead ("...\inner.exe").
    base_ = std::string(tmp) + "orvo signed " + std::to_string(GetCurrentProcessId());
    dir_ = base_ + "\\inner dir";
    CreateDirectoryA(base_.c_str(), nullptr);
    CreateDirectoryA(dir_.c_str(), nullptr);
    CopyFileA(ORVO_FAKE_TOOLBAR, (base_ + "\\inner.exe").c_str(), FALSE);
    record_ = dir_ + "\\record.txt";
    SetEnvironmentVariableA("ORVO_TOOLBAR_RECORD", record_.c_str());
    CodeSignatureFunction = &VerifyCodeSignature;
    gSeen = {};
  }
  void TearDown() override {
    CodeSignatureFunction = &VerifyCodeSignature;
    for (const char* f : {"installer.exe", "installer.exe.moved", "record.txt"}) DeleteFileA((dir_ + "\\" + f).c_str());
    RemoveDirectoryA(dir_.c_str());
    DeleteFileA((base_ + "\\inner.exe").c_str());
    RemoveDirectoryA(base_.c_str());
  }
  // A fresh copy of a fixture as the downloaded installer.
  std::string Place(const char* fixture) {
    const std::string path = dir_ + "\\installer.exe";
    EXPECT_TRUE(CopyFileA(fixture, path.c_str(), FALSE)) << fixture;
    gPath = path;
    return path;
  }
  // The record the installer writes (it runs on its own: wait for it a while).
  std::string WaitForRecord() {
    for (int i = 0; i < 100 && !Exists(record_); ++i) Sleep(50);
    Sleep(100);
    return ReadAll(record_);
  }
  std::string base_, dir_, record_;
};

// Wine's verification does not ask whether the signer's root is trusted: a
// self-signed certificate passes there (on Windows it is CERT_E_UNTRUSTEDROOT).
bool UnderWine() { return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr; }

TCodeSignature CheckFixture(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  const TCodeSignature s = VerifyCodeSignature(h, std::wstring(path.begin(), path.end()));
  CloseHandle(h);
  return s;
}

// The system's verdict on the fixtures.
TEST_F(ToolbarSignature, SystemVerdicts) {
  struct Case {
    const char* fixture;
    LONG status;
  } cases[] = {{ORVO_FAKE_TOOLBAR, TRUST_E_NOSIGNATURE}, {ORVO_TAMPERED_TOOLBAR, TRUST_E_BAD_DIGEST}};
  for (const Case& c : cases) {
    const TCodeSignature s = CheckFixture(Place(c.fixture));
    EXPECT_FALSE(s.Trusted) << c.fixture;
    EXPECT_EQ(s.Status, c.status) << c.fixture << std::hex << " got 0x" << s.Status;
    EXPECT_EQ(s.Signer, L"") << c.fixture;
  }
  const TCodeSignature s = CheckFixture(Place(ORVO_SIGNED_TOOLBAR));
  if (UnderWine()) {
    EXPECT_TRUE(s.Trusted);
    EXPECT_EQ(s.Status, 0);
    EXPECT_EQ(s.Signer, kPublisher);
  } else {
    EXPECT_FALSE(s.Trusted);
    EXPECT_EQ(s.Status, CERT_E_UNTRUSTEDROOT);
  }
}

// Refusals with the real check: the file is deleted and nothing starts.
TEST_F(ToolbarSignature, RealCheckRefuses) {
  struct Case {
    const char* fixture;
    const char* reason;
  } cases[] = {{ORVO_FAKE_TOOLBAR, "signature is missing or not valid (0x800b0100)"},
               {ORVO_TAMPERED_TOOLBAR, "signature is missing or not valid (0x80096010)"},
               {ORVO_FOREIGN_TOOLBAR, UnderWine() ? "signed by \"Someone Else\", not by \"Orvo Test Publisher\""
                                                  : "signature is missing or not valid"}};
  for (const Case& c : cases) {
    const std::string path = Place(c.fixture);
    const TSignedStartResult r = StartSignedProgram(path, "/q /-b /r:B", kPublisher, SW_HIDE);
    EXPECT_EQ(r.Outcome, TSignedStart::Refused) << c.fixture;
    EXPECT_NE(r.Reason.find(c.reason), std::string::npos) << r.Reason;
    EXPECT_FALSE(Exists(path)) << c.fixture;
  }
  Sleep(300);
  EXPECT_FALSE(Exists(record_));
}

// The expected publisher's file starts (where the system accepts the test
// certificate: Wine), quoted, with the switches, hidden.
TEST_F(ToolbarSignature, RealCheckAccepts) {
  if (!UnderWine()) GTEST_SKIP() << "the test certificate's root is not trusted here";
  const std::string path = Place(ORVO_SIGNED_TOOLBAR);
  const TSignedStartResult r = StartSignedProgram(path, "/q /-b /r:B", kPublisher, SW_HIDE);
  EXPECT_EQ(r.Outcome, TSignedStart::Started) << r.Reason;
  EXPECT_EQ(WaitForRecord(), "\"" + path + "\" /q /-b /r:B|show=0\n");
}

// The stand-in check: an empty publisher setting and a foreign signer refuse;
// the expected signer starts the file, which was held against writers,
// renames and deletion throughout the check.
TEST_F(ToolbarSignature, SignerDecides) {
  CodeSignatureFunction = &StandIn;
  struct Case {
    std::wstring signer, expected;
    const char* reason;
  } refusals[] = {{kPublisher, L"", "names no publisher"},
                  {L"Someone Else", kPublisher, "signed by \"Someone Else\""},
                  {L"", kPublisher, "signature is missing or not valid"}};
  for (const Case& c : refusals) {
    gStandInSigner = c.signer;
    const std::string path = Place(ORVO_FAKE_TOOLBAR);
    const TSignedStartResult r = StartSignedProgram(path, "/q /-b /r:B", c.expected, SW_HIDE);
    EXPECT_EQ(r.Outcome, TSignedStart::Refused) << c.reason;
    EXPECT_NE(r.Reason.find(c.reason), std::string::npos) << r.Reason;
    EXPECT_FALSE(Exists(path)) << c.reason;
  }
  gStandInSigner = kPublisher;
  gSeen = {};
  const std::string path = Place(ORVO_FAKE_TOOLBAR);
  const TSignedStartResult r = StartSignedProgram(path, "/q /-b /r:B", kPublisher, SW_HIDE);
  EXPECT_EQ(r.Outcome, TSignedStart::Started) << r.Reason;
  ASSERT_TRUE(gSeen.Called);
  EXPECT_EQ(gSeen.OpenForWrite, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(gSeen.Rename, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(gSeen.Delete, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(WaitForRecord(), "\"" + path + "\" /q /-b /r:B|show=0\n");
}

// The package's own installer starts without a check, quoted and hidden.
TEST_F(ToolbarSignature, PackagedInstallerStarts) {
  CodeSignatureFunction = &StandIn;
  const std::string path = Place(ORVO_FAKE_TOOLBAR);
  std::string reason;
  EXPECT_TRUE(StartProgram(path, "/q /-b /r:B", SW_HIDE, reason)) << reason;
  EXPECT_FALSE(gSeen.Called);
  EXPECT_EQ(WaitForRecord(), "\"" + path + "\" /q /-b /r:B|show=0\n");
  EXPECT_FALSE(StartProgram(dir_ + "\\missing.exe", "/q", SW_HIDE, reason));
  EXPECT_NE(reason.find("CreateProcess failed; code 2."), std::string::npos) << reason;
}

}  // namespace
