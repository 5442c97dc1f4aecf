// TDownloadThread: fetches one HTTP address into a folder on a thread of its
// own. It reaches the installing page's controls only through synchronised
// calls that the main thread runs while it waits (DownloadFile below); the
// main thread asks it to stop through the "stop" event and learns that it has
// ended through the "done" event (both manual-reset).
//
// A download that does not end with the whole body (a failed read, a body
// shorter than its announced length, a stop) leaves no file behind.
#pragma once
#include <windows.h>
#include <wininet.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "win/HandleTypes.h"

namespace orvo {

class TNewProgressBar;
class TNewStaticText;

// Where the progress goes (any may be null) and the vendor's two C-style
// templates for it ("%s%% done, %s remaining (%s)", "File size %s").
struct TDownloadView {
  TNewProgressBar* Gauge = nullptr;
  TNewStaticText* ProgressLabel = nullptr;  // GoogleLbl1
  TNewStaticText* SizeLabel = nullptr;      // GoogleLbl2, right-aligned to the bar
  TNewStaticText* StatusText = nullptr;     // GoogleNewStaticText
  std::string RemainTemplate = "%s%% done, %s remaining (%s)";
  std::string FileSizeTemplate = "File size %s";
};

// Connect and per-read time-out of a download.
constexpr DWORD kDownloadTimeoutMs = 15000;

class TDownloadThread {
public:
  // `timeoutMs`: connect and read time-out (tests lengthen it to tell a skip
  // from a time-out).
  TDownloadThread(std::string url, std::string targetDir, TDownloadView view, DWORD timeoutMs = kDownloadTimeoutMs);
  // Stops the thread if it still runs and waits for it.
  ~TDownloadThread();
  TDownloadThread(const TDownloadThread&) = delete;
  TDownloadThread& operator=(const TDownloadThread&) = delete;

  bool Start();
  // Any thread: ends the download soon, also while a connect or read waits
  // for a silent server (closing the session aborts them).
  void Stop();
  HANDLE DoneEvent() const { return done_.Get(); }
  // Signalled while a synchronised call waits for the main thread.
  HANDLE CallEvent() const { return call_.Get(); }
  // Main thread: runs the waiting synchronised call, if there is one.
  void RunPendingCall();

  // Valid once the done event is signalled.
  const std::string& ErrorText() const { return errorText_; }
  const std::string& FilePath() const { return filePath_; }
  int64_t ContentLength() const { return contentLength_; }
  int64_t BytesReceived() const { return received_; }

  // The progress report (main thread): at most once per second across all
  // downloads, and only with a known total and a whole second gone.
  void ReportProgress();
  // Forgets the time of the last report (tests run downloads back to back).
  static void ResetReportClock();

private:
  static unsigned __stdcall ThreadProc(void* self);
  void Execute();
  void Synchronize(const std::function<void()>& call);
  void SetStatusMessage(int id);

  std::string url_, targetDir_, filePath_;
  TDownloadView view_;
  DWORD startTick_ = 0;
  int64_t contentLength_ = -1;
  int64_t received_ = 0;
  std::string errorText_;
  THandle thread_, stop_, done_, call_, callDone_;
  std::mutex callLock_;
  DWORD timeoutMs_;
  // The internet session and request while Execute uses them; Stop closes
  // them early, and whoever closes a handle first clears it.
  std::mutex sessionLock_;
  HINTERNET session_ = nullptr, request_ = nullptr;
  void CloseNetHandles();
  std::function<void()> pending_;
};

// Main thread: downloads `url` into `targetDir` and returns the file's path.
// Keeps the window responsive (messages processed, 100 ms waits) and runs the
// thread's synchronised calls. `cancel` set (by the Skip dialog) stops the
// thread and raises the silent abort; a failure raises its text.
std::string DownloadFile(const std::string& url, const std::string& targetDir, const TDownloadView& view,
                         const bool& cancel);

}  // namespace orvo
