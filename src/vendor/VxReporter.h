// tVxReporter: fetches one vendor address on a thread of its own and throws the
// answer away. The caller never waits for it and nothing it meets (no network,
// a dead, slow or failing server) reaches the caller.
//
// The request carries what the address and the agent text carry and nothing
// else: no cookies are sent or kept, no credentials are offered, the network
// library shows no dialog, and nothing is written to the cache. It goes to the
// address's own host only: a redirection is answered like any other page (read
// and thrown away) and never followed, since the answer is not used and
// following would send the request wherever the answer points. A server that
// stops sending (before its headers or in the body) ends the request after the
// receive time-out instead of holding the thread and its connection.
#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "vendor/InternetHandle.h"
#include "win/HandleTypes.h"

namespace orvo {

class tVxReporter {
public:
  // How a finished request went (for the owner that waits; a self-freeing
  // reporter tells no one).
  enum TOutcome { roRunning, roSessionFailed, roOpenFailed, roAnswerRead, roTimedOut, roCrashed };

  // `openUrl` opens an address in the browser: used for the browser fallback
  // ("&browser=true" added) when the request cannot be made.
  using TOpenUrlFn = std::function<void(const std::wstring& url)>;

  tVxReporter(std::wstring url, std::wstring agent, bool browserFallback, TOpenUrlFn openUrl = nullptr);
  ~tVxReporter();
  tVxReporter(const tVxReporter&) = delete;
  tVxReporter& operator=(const tVxReporter&) = delete;

  // Starts a reporter that frees itself when its thread ends. Returns at once;
  // false when no thread could be started (nothing is sent then).
  static bool StartSelfFreeing(std::wstring url, std::wstring agent, bool browserFallback,
                               TOpenUrlFn openUrl = nullptr);

  // How long a read from the server may wait for data (set before Start).
  static constexpr DWORD kReceiveTimeoutMs = 30000;
  void SetReceiveTimeout(DWORD ms) { receiveTimeoutMs_ = ms; }

  // Starts the thread of a reporter its owner keeps and may wait for.
  bool Start();
  // Waits up to `ms` for the thread to end; true when it has ended.
  bool WaitFor(DWORD ms);
  TOutcome Outcome() const { return outcome_.load(); }
  // Bytes of the answer read (at most the 8192-byte buffer).
  size_t BytesRead() const { return bytesRead_.load(); }
  // The answer's HTTP status (0 before an answer came).
  unsigned StatusCode() const { return statusCode_.load(); }

  // The request's flags: no cache write and "Pragma: no-cache" (0x04000100),
  // and no cookies, no automatic logon, no dialogs, no redirection followed.
  static DWORD RequestFlags();

private:
  static unsigned __stdcall ThreadProc(void* self);
  void Execute();
  void Fallback();
  // Sends the request; null (the outcome set) when it could not be made.
  HINTERNET OpenRequest(HINTERNET session, TInternetHandle& connection);
  void SetTimeouts(HINTERNET h) const;

  std::wstring url_, agent_;
  bool browserFallback_;
  TOpenUrlFn openUrl_;
  bool freeOnTerminate_ = false;
  THandle thread_;
  std::atomic<TOutcome> outcome_{roRunning};
  std::atomic<size_t> bytesRead_{0};
  std::atomic<unsigned> statusCode_{0};
  DWORD receiveTimeoutMs_ = kReceiveTimeoutMs;
};

}  // namespace orvo
