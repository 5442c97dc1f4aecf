#include "vendor/VxReporter.h"

#include <process.h>

#include "vendor/InternetHandle.h"

namespace orvo {

namespace {
constexpr size_t kAnswerBufferSize = 8192;
}

tVxReporter::tVxReporter(std::wstring url, std::wstring agent, bool browserFallback, TOpenUrlFn openUrl)
    : url_(std::move(url)), agent_(std::move(agent)), browserFallback_(browserFallback), openUrl_(std::move(openUrl)) {}

tVxReporter::~tVxReporter() {
  // An owner that did not wait lets the thread finish first: it uses this object.
  if (thread_ && !freeOnTerminate_) WaitForSingleObject(thread_.Get(), INFINITE);
}

DWORD tVxReporter::RequestFlags() {
  return INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_NO_COOKIES |
         INTERNET_FLAG_NO_AUTH | INTERNET_FLAG_NO_UI;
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

void tVxReporter::Execute() {
  // 1. A session with the system's preconfigured proxy settings.
  TInternetHandle session(InternetOpenW(agent_.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session) {
    outcome_ = roSessionFailed;
    Fallback();
    return;
  }
  // 2. The address, no extra headers.
  TInternetHandle request(InternetOpenUrlW(session.Get(), url_.c_str(), nullptr, 0, RequestFlags(), 0));
  if (!request) {
    outcome_ = roOpenFailed;
    Fallback();
    return;
  }
  // 3. Read into one buffer, each read asking for the space left; the answer is
  // not used, and a full buffer ends the reading.
  auto buffer = std::make_unique<char[]>(kAnswerBufferSize);
  size_t used = 0;
  for (;;) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(kAnswerBufferSize - used);
    if (!InternetReadFile(request.Get(), buffer.get() + used, want, &got) || got == 0) break;
    used += got;
    bytesRead_ = used;
  }
  outcome_ = roAnswerRead;
  // 4. Both handles close as they leave scope.
}

}  // namespace orvo
