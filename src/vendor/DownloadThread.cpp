#include "vendor/DownloadThread.h"

#include <process.h>
#include <shlwapi.h>

#include <cstdlib>

#include "base/Utf.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "vendor/DownloadFileName.h"
#include "vendor/DownloadProgress.h"
#include "vendor/InetError.h"
#include "vendor/InternetHandle.h"
#include "vendor/WinInetFunctions.h"
#include "win/Application.h"
#include "win/Syscall.h"
#include "wizard/NewProgressBar.h"
#include "wizard/NewStaticText.h"

namespace orvo {

namespace {

constexpr DWORD kReadSize = 1024;

DWORD& LastReportTick() {
  static DWORD tick = 0;
  return tick;
}
bool& Reported() {
  static bool reported = false;
  return reported;
}

HANDLE NewEvent(bool manualReset) { return CreateEventW(nullptr, manualReset, FALSE, nullptr); }

// A header value as text, or empty when the answer has none.
std::string QueryText(HINTERNET request, DWORD what) {
  char buf[64];
  DWORD len = sizeof buf;
  if (!inet::HttpQueryInfoA(request, what, buf, &len, nullptr)) return {};
  return std::string(buf, len < sizeof buf ? len : sizeof buf);
}

// A decimal number, or -1 when the text is not one (empty, signed, too big).
int64_t ParseCount(const std::string& s) {
  if (s.empty() || s.size() > 18) return -1;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

std::string SizeText(int64_t bytes) {
  wchar_t buf[64] = L"";
  StrFormatByteSizeW(bytes, buf, 64);
  return WideToUtf8(buf);
}

// Thrown out of Execute when a network call failed because Stop closed the session.
struct TStopped {};

}  // namespace

TDownloadThread::TDownloadThread(std::string url, std::string targetDir, TDownloadView view, DWORD timeoutMs)
    : url_(std::move(url)), targetDir_(std::move(targetDir)), view_(std::move(view)), timeoutMs_(timeoutMs) {
  stop_.Reset(NewEvent(true));
  done_.Reset(NewEvent(true));
  call_.Reset(NewEvent(false));
  callDone_.Reset(NewEvent(false));
  if (!stop_ || !done_ || !call_ || !callDone_) throw EInetError(static_cast<int>(GetLastError()));
}

TDownloadThread::~TDownloadThread() {
  if (!thread_) return;
  Stop();
  // The thread may be waiting for a synchronised call: serve it until it ends.
  HANDLE waits[2] = {thread_.Get(), call_.Get()};
  while (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) RunPendingCall();
}

void TDownloadThread::ResetReportClock() { Reported() = false; }

void TDownloadThread::Stop() {
  SetEvent(stop_.Get());
  CloseNetHandles();
}

void TDownloadThread::CloseNetHandles() {
  std::lock_guard<std::mutex> guard(sessionLock_);
  for (HINTERNET* h : {&request_, &session_}) {
    if (*h) inet::InternetCloseHandle(*h);
    *h = nullptr;
  }
}

bool TDownloadThread::Start() {
  if (thread_) return false;
  startTick_ = GetTickCount();
  thread_.Reset(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &ThreadProc, this, 0, nullptr)));
  return static_cast<bool>(thread_);
}

unsigned __stdcall TDownloadThread::ThreadProc(void* p) {
  auto* self = static_cast<TDownloadThread*>(p);
  try {
    self->Execute();
  } catch (const TStopped&) {
    // stopped while waiting for the network: no error, the partial file is gone
  } catch (const std::exception& e) {
    self->errorText_ = e.what();
  } catch (...) {
    self->errorText_ = "Download failed";
  }
  SetEvent(self->done_.Get());
  return 0;
}

void TDownloadThread::Synchronize(const std::function<void()>& call) {
  {
    std::lock_guard<std::mutex> guard(callLock_);
    pending_ = call;
  }
  SetEvent(call_.Get());
  WaitForSingleObject(callDone_.Get(), INFINITE);
}

void TDownloadThread::RunPendingCall() {
  std::function<void()> call;
  {
    std::lock_guard<std::mutex> guard(callLock_);
    call.swap(pending_);
  }
  if (!call) return;
  // A control that cannot be updated must not stop the download.
  try {
    call();
  } catch (...) {
  }
  SetEvent(callDone_.Get());
}

void TDownloadThread::SetStatusMessage(int id) {
  if (view_.StatusText) view_.StatusText->SetCaption(std::wstring(SetupMessagesW[id].begin(), SetupMessagesW[id].end()));
}

void TDownloadThread::ReportProgress() {
  const DWORD now = GetTickCount();
  if (Reported() && now - LastReportTick() < 1000) return;
  TDownloadFigures f;
  if (!ComputeDownloadFigures(received_, contentLength_, static_cast<int64_t>(now - startTick_), f)) return;
  Reported() = true;
  LastReportTick() = now;
  if (view_.ProgressLabel)
    view_.ProgressLabel->SetCaption(Utf8ToWide(FillCStyleTemplate(
        view_.RemainTemplate, {std::to_string(f.Percent), f.RemainingText, SizeText(f.BytesPerSecond)})));
  if (view_.SizeLabel) {
    view_.SizeLabel->SetCaption(Utf8ToWide(FillCStyleTemplate(view_.FileSizeTemplate, {SizeText(contentLength_)})));
    if (view_.Gauge) view_.SizeLabel->SetLeft(view_.Gauge->Left() + view_.Gauge->Width() - view_.SizeLabel->Width());
  }
  if (view_.Gauge) {
    if (view_.Gauge->Max() != f.BarMax) view_.Gauge->SetMax(f.BarMax);
    view_.Gauge->SetPosition(f.BarPosition);
  }
}

void TDownloadThread::Execute() {
  // The file is named after the address's last part; the address is outside
  // input, so the name must be a plain one (checked before anything is fetched).
  const std::string name = DownloadFileNameOf(url_);
  if (!IsPlainFileName(name))
    throw Exception(FmtSetupMessage1(msgErrorInternal, "The download's file name \"" + name + "\" is not a plain file name"));
  std::string path = targetDir_;
  if (!path.empty() && path.back() != '\\') path += '\\';
  path += name;

  // 1. The session: the system's proxy settings, 15 s to connect and per read.
  // The session is shared with Stop, which closes it to abort a connect or a
  // read that waits for a silent server; whoever closes it first clears it.
  HINTERNET opened = inet::InternetOpenA("Orvo setup", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (!opened) throw EInetError(static_cast<int>(GetLastError()));
  {
    std::lock_guard<std::mutex> guard(sessionLock_);
    session_ = opened;
  }
  struct TSharedHandles {
    TDownloadThread& Self;
    ~TSharedHandles() { Self.CloseNetHandles(); }
  } sharedHandles{*this};
  auto stopped = [this] { return WaitForSingleObject(stop_.Get(), 0) == WAIT_OBJECT_0; };
  // A call that failed because Stop closed the session is the stop, not an error.
  auto inetError = [&] {
    const DWORD error = GetLastError();
    if (stopped()) throw TStopped();
    return EInetError(static_cast<int>(error));
  };
  if (stopped()) return;  // Stop came before the session existed
  DWORD timeout = timeoutMs_;
  if (!inet::InternetSetOptionA(opened, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout) ||
      !inet::InternetSetOptionA(opened, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout))
    throw inetError();

  // 2. The address, no extra headers.
  HINTERNET request = inet::InternetOpenUrlA(opened, url_.c_str(), nullptr, 0, 0, 0);
  if (!request) throw inetError();
  {
    std::lock_guard<std::mutex> guard(sessionLock_);
    if (!session_) {  // Stop closed the session while the address was opened
      inet::InternetCloseHandle(request);
      throw TStopped();
    }
    request_ = request;
  }
  // Some network libraries take the read time-out only from the request itself.
  inet::InternetSetOptionA(request, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);

  // 3. Only a 200 answer is the file.
  const std::string statusText = QueryText(request, HTTP_QUERY_STATUS_CODE);
  const int64_t status = ParseCount(statusText);
  if (status != 200) throw EInetError(status < 0 || status > 0x7FFFFFFF ? -1 : static_cast<int>(status));

  // 4. The length, -1 when the server gives none (or something that is not a size).
  contentLength_ = ParseCount(QueryText(request, HTTP_QUERY_CONTENT_LENGTH));
  Synchronize([this] { ReportProgress(); });

  // 5. The file, named as checked above.
  filePath_ = path;
  TFileHandle file(sys::CreateFileA(filePath_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) throw EFileError(GetLastError());
  // From here a download that does not end complete removes what it wrote.
  bool complete = false;
  struct TPartialFile {
    TFileHandle& File;
    const std::string& Path;
    bool& Complete;
    ~TPartialFile() {
      File.Reset();
      if (!Complete) sys::DeleteFileA(Path.c_str());
    }
  } partial{file, filePath_, complete};
  Synchronize([this] { SetStatusMessage(msgDownloadFromNetwork); });

  // 6. Read and write in pieces of 1 KB, never past the announced length.
  char buf[kReadSize];
  bool wasStopped = false;
  for (;;) {
    DWORD want = kReadSize;
    if (contentLength_ >= 0 && contentLength_ - received_ < static_cast<int64_t>(want))
      want = static_cast<DWORD>(contentLength_ - received_);
    DWORD got = 0;
    if (want > 0) {
      if (!inet::InternetReadFile(request, buf, want, &got)) throw inetError();
      if (got > 0) {
        DWORD written = 0;
        if (!sys::WriteFile(file.Get(), buf, got, &written, nullptr) || written != got) throw EFileError(GetLastError());
        received_ += got;
        Synchronize([this] { ReportProgress(); });
      }
    }
    if (stopped()) {
      wasStopped = true;
      break;
    }
    if (got == 0 || (contentLength_ >= 0 && received_ >= contentLength_)) break;
  }
  if (wasStopped) return;
  // The connection ended before the announced length: the file is cut short.
  if (contentLength_ >= 0 && received_ < contentLength_) throw EInetError(ERROR_HANDLE_EOF);
  complete = true;
}

std::string DownloadFile(const std::string& url, const std::string& targetDir, const TDownloadView& view,
                         const bool& cancel) {
  // 1.
  OutputDebugStringA(("Download of \"" + url + "\" initialized").c_str());
  if (view.StatusText) view.StatusText->SetCaption(std::wstring(SetupMessagesW[msgDownloadInitializing].begin(),
                                                                SetupMessagesW[msgDownloadInitializing].end()));
  if (view.Gauge) view.Gauge->SetPosition(0);
  TApplication::Instance().ProcessMessages();

  // 2. The thread runs while the window stays responsive; its calls to the
  // controls run here.
  std::string errorText, path;
  {
    TDownloadThread thread(url, targetDir, view);
    if (!thread.Start()) throw EInetError(static_cast<int>(GetLastError()));
    HANDLE waits[2] = {thread.DoneEvent(), thread.CallEvent()};
    for (;;) {
      TApplication::Instance().ProcessMessages();
      if (cancel) thread.Stop();
      const DWORD r = WaitForMultipleObjects(2, waits, FALSE, 100);
      if (r == WAIT_OBJECT_0) break;
      if (r == WAIT_OBJECT_0 + 1) thread.RunPendingCall();
    }
    // 3.
    errorText = thread.ErrorText();
    path = thread.FilePath();
  }
  if (view.ProgressLabel) view.ProgressLabel->SetCaption(L"");
  if (view.SizeLabel) view.SizeLabel->SetCaption(L"");

  // 4. A skip that came after the last byte still leaves no installer.
  if (cancel) {
    if (!path.empty() && errorText.empty()) sys::DeleteFileA(path.c_str());
    throw EAbort();
  }
  if (!errorText.empty()) throw Exception(errorText);
  OutputDebugStringA(("Download complete, file location is: " + path).c_str());
  return path;
}

}  // namespace orvo
