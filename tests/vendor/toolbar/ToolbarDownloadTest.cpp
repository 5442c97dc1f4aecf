// The toolbar download against the local server of run_with_server.py: whole
// files with and without a length, the answers that are failures (404, a body
// cut short) and leave no file, the request as sent, a skip during a slow
// download, the progress texts, and names that would leave the folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "base/Exception.h"
#include "base/Utf.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "vendor/DownloadThread.h"
#include "vendor/InetError.h"
#include "win/Form.h"
#include "wizard/NewProgressBar.h"
#include "wizard/NewStaticText.h"

using namespace orvo;

namespace {

std::string Env(const char* name) {
  char buf[512];
  const DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
  return n > 0 && n < sizeof buf ? std::string(buf, n) : std::string();
}

std::string Server() {
  const std::string s = Env("ORVO_VENDOR_UI_SERVER");
  // No test reaches beyond this machine.
  if (s.rfind("http://127.0.0.1:", 0) != 0) std::abort();
  return s;
}

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Records() { return ReadAll(Env("ORVO_HTTP_RECORDS")); }

class ToolbarDownload : public ::testing::Test {
protected:
  void SetUp() override {
    SetupMessages[msgDownloadInitializing] = "Initializing download";
    SetupMessages[msgDownloadFromNetwork] = "The setup data will be downloaded from the network.";
    SetupMessages[msgDownloadFailed] = "Download of setup data has failed (%s error %d). Please try again later.";
    SetupMessages[msgErrorInternal] = "Internal error: %1";
    DecodeMessagesToUnicode();
    char tmp[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp);
    dir_ = std::string(tmp) + "orvo dl " + std::to_string(GetCurrentProcessId()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    CreateDirectoryA(dir_.c_str(), nullptr);
    TDownloadThread::ResetReportClock();
  }
  void TearDown() override {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir_ + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
      do DeleteFileA((dir_ + "\\" + fd.cFileName).c_str());
      while (FindNextFileA(h, &fd));
      FindClose(h);
    }
    RemoveDirectoryA(dir_.c_str());
  }
  std::string dir_;
};

// Whole files: with a length, without one (the first empty read ends it), and
// with a negative length (taken as none).
TEST_F(ToolbarDownload, WholeFiles) {
  std::string expectedOk;
  for (int i = 0; i < 3000; ++i) expectedOk += static_cast<char>(i % 251);
  struct Case {
    const char* mode;
    std::string body;
  } cases[] = {{"ok", expectedOk}, {"nolength", std::string(2500, 'n')}, {"negative", std::string(700, 'm')}};
  for (const Case& c : cases) {
    const std::string name = std::string(c.mode) + " installer.exe";
    bool cancel = false;
    const std::string path = DownloadFile(Server() + "/dl/" + c.mode + "/" + name, dir_, TDownloadView{}, cancel);
    EXPECT_EQ(path, dir_ + "\\" + name) << c.mode;
    EXPECT_EQ(ReadAll(path), c.body) << c.mode;
  }
}

// Failures: message 215 with "HTTP" and the number; no file is left.
TEST_F(ToolbarDownload, FailuresLeaveNoFile) {
  struct Case {
    const char* mode;
    int code;
  } cases[] = {{"404", 404}, {"short", ERROR_HANDLE_EOF}};
  for (const Case& c : cases) {
    bool cancel = false;
    const std::string name = std::string(c.mode) + ".exe";
    try {
      DownloadFile(Server() + "/dl/" + c.mode + "/" + name, dir_, TDownloadView{}, cancel);
      ADD_FAILURE() << c.mode << ": no failure";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Download of setup data has failed (HTTP error " + std::to_string(c.code) +
                                 "). Please try again later.")
          << c.mode;
    }
    EXPECT_FALSE(Exists(dir_ + "\\" + name)) << c.mode;
  }
  // A port nobody listens on: the system's error number.
  bool cancel = false;
  try {
    DownloadFile("http://127.0.0.1:" + Env("ORVO_CLOSED_PORT") + "/dl/ok/x.exe", dir_, TDownloadView{}, cancel);
    ADD_FAILURE() << "no failure";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), EInetError::MessageFor(12029));
  }
}

TEST_F(ToolbarDownload, ErrorNumberKept) {
  EInetError e(404);
  EXPECT_EQ(e.ErrorCode(), 404);
  EXPECT_EQ(e.Message(), "Download of setup data has failed (HTTP error 404). Please try again later.");
}

// The request carries the agent name and nothing of the user's.
TEST_F(ToolbarDownload, RequestAsSent) {
  bool cancel = false;
  DownloadFile(Server() + "/dl/ok/agent.exe", dir_, TDownloadView{}, cancel);
  const std::string rec = Records();
  const size_t at = rec.find("request /dl/ok/agent.exe\n");
  ASSERT_NE(at, std::string::npos) << rec;
  const std::string block = rec.substr(at, rec.find("\nend\n", at) - at) + "\n";
  EXPECT_NE(block.find("header User-Agent: Orvo setup\n"), std::string::npos) << block;
  std::istringstream lines(block);
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    const std::string name = line.substr(7, line.find(':') - 7);
    static const char* allowed[] = {"Host", "User-Agent", "Pragma", "Cache-Control", "Connection", "Accept"};
    bool ok = false;
    for (const char* a : allowed) ok = ok || _stricmp(name.c_str(), a) == 0;
    EXPECT_TRUE(ok) << line;
  }
}

// A URL whose last part is no plain file name fetches nothing and writes nothing.
TEST_F(ToolbarDownload, NamesThatLeaveTheFolderAreRefused) {
  for (const char* tail : {"..", "C:evil.exe", "nul.exe", "x.exe?y=1"}) {
    const std::string url = Server() + "/dl/ok/" + tail;
    bool cancel = false;
    try {
      DownloadFile(url, dir_, TDownloadView{}, cancel);
      ADD_FAILURE() << tail << ": downloaded";
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find("is not a plain file name"), std::string::npos) << tail << ": " << e.Message();
      EXPECT_EQ(Records().find(std::string("request /dl/ok/") + tail + "\n"), std::string::npos) << tail;
    }
  }
}

// Skip during a slow download: the silent abort, no file, the server sees the
// connection end before the whole body.
TEST_F(ToolbarDownload, SkipEndsTheDownload) {
  bool cancel = false;
  std::thread skipper([&] {
    Sleep(600);
    cancel = true;
  });
  bool aborted = false;
  try {
    DownloadFile(Server() + "/dl/trickle/skipped.exe", dir_, TDownloadView{}, cancel);
  } catch (const EAbort&) {
    aborted = true;
  }
  skipper.join();
  EXPECT_TRUE(aborted);
  EXPECT_FALSE(Exists(dir_ + "\\skipped.exe"));
  std::string rec;
  for (int i = 0; i < 200 && rec.find("trickle-ended") == std::string::npos; ++i, Sleep(50)) rec = Records();
  std::smatch m;
  ASSERT_TRUE(std::regex_search(rec, m, std::regex("trickle-ended (\\d+) /dl/trickle/skipped.exe"))) << rec;
  EXPECT_LT(std::stoi(m[1]), 100000);
}

// Skip while the server sends nothing: the read that waits for it is aborted,
// so the download ends while the server still holds its answer back (the
// time-out is lengthened to a minute so that only the skip can end it).
TEST_F(ToolbarDownload, SkipEndsAReadThatWaitsForASilentServer) {
  TDownloadThread thread(Server() + "/dl/stall/stalled.exe", dir_, TDownloadView{}, 60000);
  ASSERT_TRUE(thread.Start());
  HANDLE waits[2] = {thread.DoneEvent(), thread.CallEvent()};
  bool stopped = false;
  for (;;) {
    const DWORD r = WaitForMultipleObjects(2, waits, FALSE, 100);
    if (r == WAIT_OBJECT_0) break;
    if (r == WAIT_OBJECT_0 + 1) thread.RunPendingCall();
    // The server has sent its first 100 bytes and holds the rest back; the
    // read waits for them.
    if (!stopped && Records().find("stall-waiting") != std::string::npos) {
      Sleep(300);
      thread.Stop();
      stopped = true;
    }
  }
  const std::string before = Records();
  const std::string release = Env("ORVO_HTTP_RELEASE");
  HANDLE f = CreateFileA(release.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  CloseHandle(f);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(before.find("stall-released"), std::string::npos) << before;
  EXPECT_EQ(thread.ErrorText(), "");
  EXPECT_LT(thread.BytesReceived(), 3000);
  EXPECT_FALSE(Exists(dir_ + "\\stalled.exe"));
  std::string rec;
  for (int i = 0; i < 100 && rec.find("stall-released") == std::string::npos; ++i, Sleep(50)) rec = Records();
  DeleteFileA(release.c_str());
}

// The progress texts, bar and status text of a download that takes seconds.
TEST_F(ToolbarDownload, ProgressTexts) {
  TForm form(nullptr);
  form.SetClientSize(500, 200);
  TNewProgressBar gauge(&form);
  gauge.SetBounds(10, 40, 420, 21);
  gauge.SetParent(&form);
  TNewStaticText lbl1(&form), lbl2(&form), status(&form);
  for (TNewStaticText* l : {&lbl1, &lbl2, &status}) l->SetParent(&form);
  lbl2.SetAutoSize(true);
  lbl1.SetBounds(10, 70, 420, 14);
  TDownloadView view;
  view.Gauge = &gauge;
  view.ProgressLabel = &lbl1;
  view.SizeLabel = &lbl2;
  view.StatusText = &status;
  TDownloadThread thread(Server() + "/dl/slow/slow.exe", dir_, view);
  ASSERT_TRUE(thread.Start());
  HANDLE waits[2] = {thread.DoneEvent(), thread.CallEvent()};
  for (;;) {
    const DWORD r = WaitForMultipleObjects(2, waits, FALSE, 100);
    if (r == WAIT_OBJECT_0) break;
    if (r == WAIT_OBJECT_0 + 1) thread.RunPendingCall();
  }
  EXPECT_EQ(thread.ErrorText(), "");
  EXPECT_EQ(thread.ContentLength(), 20000);
  EXPECT_EQ(thread.BytesReceived(), 20000);
  const std::string progress = WideToUtf8(lbl1.Caption());
  EXPECT_TRUE(std::regex_match(progress, std::regex("(\\d|\\d\\d|100)% done, 00:00:0\\d remaining \\(.+\\)"))) << progress;
  EXPECT_EQ(WideToUtf8(lbl2.Caption()), "File size 19.5 KB");
  EXPECT_EQ(lbl2.Left() + lbl2.Width(), gauge.Left() + gauge.Width());
  EXPECT_EQ(gauge.Max(), 20000 / 1024);
  EXPECT_GT(gauge.Position(), 0);
  EXPECT_EQ(WideToUtf8(status.Caption()), "The setup data will be downloaded from the network.");
}

}  // namespace
