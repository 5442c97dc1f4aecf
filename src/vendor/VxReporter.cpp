#include "vendor/VxReporter.h"

#include <process.h>

#include "vendor/InternetHandle.h"
#include "vendor/WinInetFunctions.h"

namespace orvo {

namespace {
constexpr size_t kAnswerBufferSize = 8192;

// WinInet reports a receive that waited too long as a time-out or, on some
// systems, as an aborted connection; Wine's reads pass the socket's own
// time-out on.
bool IsTimeout(DWORD error) {
  return error == ERROR_INTERNET_TIMEOUT || error == ERROR_INTERNET_CONNECTION_ABORTED || error == WSAETIMEDOUT;
}
}  // namespace

tVxReporter::tVxReporter(std::wstring url, std::wstring agent, bool browserFallback, TOpenUrlFn openUrl)
    : url_(std::move(url)), agent_(std::move(agent)), browserFallback_(browserFallback), openUrl_(std::move(openUrl)) {}

tVxReporter::~tVxReporter() {
  // An owner that did not wait lets the thread finish first: it uses this object.
  if (thread_ && !freeOnTerminate_) WaitForSingleObject(thread_.Get(), INFINITE);
}

DWORD tVxReporter::RequestFlags() {
  return INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_NO_COOKIES |
         INTERNET_FLAG_NO_AUTH | INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_AUTO_REDIRECT;
}

bool tVxReporter::StartSelfFreeing(std::wstring url, std::wstring agent, bool browserFallback, TOpenUrlFn openUrl) {
  auto* r = new (std::nothrow) tVxReporter(std::move(url), std::move(agent), browserFallback, std::move(openUrl));
  if (!r) return false;
  r->freeOnTerminate_ = true;
  // The thread owns the object from here; its handle is not needed.
  HANDLE h = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &ThreadProc, r, 0, nullptr));
  if (!h) {
    delete r;
    return false;
  }
  CloseHandle(h);
  return true;
}

bool tVxReporter::Start() {
  if (thread_) return false;
  thread_.Reset(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &ThreadProc, this, 0, nullptr)));
  return static_cast<bool>(thread_);
}

bool tVxReporter::WaitFor(DWORD ms) { return !thread_ || WaitForSingleObject(thread_.Get(), ms) == WAIT_OBJECT_0; }

unsigned __stdcall tVxReporter::ThreadProc(void* p) {
  auto* self = static_cast<tVxReporter*>(p);
  // Nothing may leave a thread start: the wizard is not told either way.
  try {
    self->Execute();
  } catch (...) {
    self->outcome_ = roCrashed;
  }
  if (self->freeOnTerminate_) delete self;
  return 0;
}

void tVxReporter::Fallback() {
  if (!browserFallback_ || !openUrl_) return;
  try {
    openUrl_(url_ + L"&browser=true");
  } catch (...) {
  }
}

// The time-out is set on every handle: systems hand a session's setting down
// to its connections, Wine takes it from the connection and request only.
void tVxReporter::SetTimeouts(HINTERNET h) const {
  DWORD ms = receiveTimeoutMs_;
  inet::InternetSetOptionW(h, INTERNET_OPTION_RECEIVE_TIMEOUT, &ms, sizeof ms);
}

HINTERNET tVxReporter::OpenRequest(HINTERNET session, TInternetHandle& connection) {
  // The address in its parts (pointers into url_); only web addresses.
  URL_COMPONENTSW parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = 1;
  if (!inet::InternetCrackUrlW(url_.c_str(), 0, 0, &parts) ||
      (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) || !parts.lpszHostName ||
      parts.dwHostNameLength == 0) {
    outcome_ = roOpenFailed;
    return nullptr;
  }
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  std::wstring object;
  if (parts.lpszUrlPath) object.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  if (parts.lpszExtraInfo) object.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (object.empty()) object = L"/";

  connection.Reset(
      inet::InternetConnectW(session, host.c_str(), parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) {
    outcome_ = roOpenFailed;
    return nullptr;
  }
  SetTimeouts(connection.Get());
  const DWORD flags = RequestFlags() | (parts.nScheme == INTERNET_SCHEME_HTTPS ? INTERNET_FLAG_SECURE : 0);
  TInternetHandle request(
      inet::HttpOpenRequestW(connection.Get(), L"GET", object.c_str(), nullptr, nullptr, nullptr, flags, 0));
  if (!request) {
    outcome_ = roOpenFailed;
    return nullptr;
  }
  SetTimeouts(request.Get());
  if (!inet::HttpSendRequestW(request.Get(), nullptr, 0, nullptr, 0)) {
    outcome_ = IsTimeout(GetLastError()) ? roTimedOut : roOpenFailed;
    return nullptr;
  }
  DWORD status = 0, size = sizeof status;
  if (inet::HttpQueryInfoW(request.Get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr))
    statusCode_ = status;
  return request.Release();
}

void tVxReporter::Execute() {
  // 1. A session with the system's preconfigured proxy settings.
  TInternetHandle session(inet::InternetOpenW(agent_.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session) {
    outcome_ = roSessionFailed;
    Fallback();
    return;
  }
  SetTimeouts(session.Get());
  // 2. The address, no extra headers.
  TInternetHandle connection;
  TInternetHandle request(OpenRequest(session.Get(), connection));
  if (!request) {
    Fallback();
    return;
  }
  // 3. Read into one buffer, each read asking for the space left; the answer is
  // not used, and a full buffer ends the reading.
  auto buffer = std::make_unique<char[]>(kAnswerBufferSize);
  size_t used = 0;
  TOutcome outcome = roAnswerRead;
  while (used < kAnswerBufferSize) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(kAnswerBufferSize - used);
    if (!inet::InternetReadFile(request.Get(), buffer.get() + used, want, &got)) {
      // Wine hands over what came before the time-out with the failure.
      if (IsTimeout(GetLastError())) outcome = roTimedOut;
      if (got > 0 && got <= want) bytesRead_ = used + got;
      break;
    }
    if (got == 0) break;
    used += got;
    bytesRead_ = used;
  }
  outcome_ = outcome;
  // 4. The handles close as they leave scope, the request first.
}

}  // namespace orvo
