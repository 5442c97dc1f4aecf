/*
 * Keeps the status text, file name and progress counter in globals and passes each change on to
 * the view when one is set. Long steps also call in here to pump messages; a pending cancel leaves
 * as EAbort, so callers must be ready to unwind at those points.
 */
#include "install/InstallStatus.h"

#include <windows.h>

#include "base/Exception.h"
#include "base/Utf.h"
#include "setup/SetupSession.h"
#include "win/Application.h"

namespace orvo {

namespace {
TInstallingPageView* g_view = nullptr;
std::wstring g_status, g_fileName;
DWORD g_lastEvents = 0;  // GetTickCount of the last message processing
// Until the first pumping g_lastEvents holds no real time, so this flag lets the first call
// through whatever the tick count is.
bool g_eventsProcessed = false;

std::wstring FromAnsi(const std::string& s) {
  if (s.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(n > 0 ? n : 0, L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

void ShowProgress() {
  // A total of 0 is passed as 1 to keep the view's promise of a total above zero.
  if (g_view) g_view->SetProgress(InstallProgress, InstallProgressTotal ? InstallProgressTotal : 1);
}
}  // namespace

uint64_t InstallProgress = 0;
uint64_t InstallProgressTotal = 0;

void SetInstallingPageView(TInstallingPageView* view) { g_view = view; }
TInstallingPageView* InstallingPageView() { return g_view; }
const std::wstring& InstallStatusText() { return g_status; }
const std::wstring& InstallFileNameText() { return g_fileName; }

void SetInstallStatus(const std::string& text) {
  const std::u16string u = Utf8ToUtf16(text);
  // Copying unit by unit is right because wchar_t is 16 bits wide on Windows, so surrogate pairs
  // survive.
  g_status.assign(u.begin(), u.end());
  g_fileName.clear();
  if (g_view) {
    g_view->SetStatusText(g_status);
    g_view->SetFileNameText(L"", false);
  }
}

void ShowCurrentFileName(const std::string& fileName, bool repaintNow) {
  g_fileName = FromAnsi(fileName);
  if (g_view) g_view->SetFileNameText(g_fileName, repaintNow);
}

void AddInstallProgress(uint64_t count) {
  InstallProgress += count;
  ShowProgress();
}

void SetInstallProgress(uint64_t value) {
  InstallProgress = value;
  ShowProgress();
}

void ProcessInstallEvents() {
  if (CancelRequested) throw EAbort();
  g_lastEvents = ::GetTickCount();
  g_eventsProcessed = true;
  TApplication::Instance().ProcessMessages();
  // Tested again because the messages just handled may include the click on Cancel.
  if (CancelRequested) throw EAbort();
}

void ProcessInstallEventsWhileCopying() {
  if (CancelRequested) throw EAbort();
  // Unsigned difference: right also when the tick count wraps.
  if (g_eventsProcessed && ::GetTickCount() - g_lastEvents < kInstallEventsIntervalMs) return;
  ProcessInstallEvents();
}

}  // namespace orvo
