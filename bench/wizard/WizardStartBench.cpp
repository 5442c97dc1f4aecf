// Starts the engine on a package and measures the time until the wizard's
// first page is showing (its Next button visible), and the time an empty
// program takes to start and end, alternately in the same run. Prints the
// medians and their difference; asserts nothing.
//   bench_wizard_start SETUP_EXE EMPTY_EXE [RUNS] [ARGS]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "UiDriver.h"

namespace {

// Milliseconds from the performance counter. Only differences between two calls mean anything.
double Now() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return static_cast<double>(c.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

// CreateProcessW may write to its command line buffer, so it gets a modifiable copy. On success
// the caller owns both handles in pi and must close them.
bool Start(const std::wstring& cmd, PROCESS_INFORMATION& pi) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  std::wstring line = cmd;
  return CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi) != 0;
}

// Carries the process to look for into FindNext and the result back out, through the LPARAM of
// EnumWindows.
struct TFindNext {
  DWORD pid;
  bool found = false;
};

// Returning TRUE moves on to the next top-level window, FALSE ends the enumeration. Both the
// window and its button must be visible, since a button can exist before the page is shown.
BOOL CALLBACK FindNext(HWND wnd, LPARAM lp) {
  auto* f = reinterpret_cast<TFindNext*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(wnd, &pid);
  if (pid != f->pid || !IsWindowVisible(wnd)) return TRUE;
  HWND next = orvo::uitest::FindByName(wnd, L"NextButton");
  if (next && IsWindowVisible(next)) {
    f->found = true;
    return FALSE;
  }
  return TRUE;
}

// With an even count this takes the upper of the two middle values: 10, 20, 30, 40 gives 30.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_wizard_start SETUP_EXE EMPTY_EXE [RUNS] [ARGS]\n");
    return 2;
  }
  // At least one run, even when RUNS is zero or not a number.
  const int runs = argc > 3 ? std::max(1, _wtoi(argv[3])) : 5;
  const std::wstring args = argc > 4 ? argv[4] : L"";
  std::vector<double> empty, wizard;
  for (int i = 0; i < runs; ++i) {
    PROCESS_INFORMATION pi{};
    double t0 = Now();
    // The quotes keep a path with spaces together as one program name.
    if (!Start(L"\"" + std::wstring(argv[2]) + L"\"", pi)) return 1;
    WaitForSingleObject(pi.hProcess, 30000);
    empty.push_back(Now() - t0);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);

    t0 = Now();
    if (!Start(L"\"" + std::wstring(argv[1]) + L"\" " + args, pi)) return 1;
    TFindNext f{pi.dwProcessId};
    // Polls until the button shows or 30 seconds pass. The 2 ms sleep keeps the loop from taking
    // processor time from the engine being measured, at the price of a slightly coarser result.
    while (!f.found && Now() - t0 < 30000) {
      EnumWindows(&FindNext, reinterpret_cast<LPARAM>(&f));
      if (!f.found) Sleep(2);
    }
    // -1 marks a run in which the button was not found in time.
    wizard.push_back(f.found ? Now() - t0 : -1);
    // The wizard would wait for input, so it is ended here. The wait that follows keeps it from
    // overlapping the next round's empty program.
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  const double e = Median(empty), w = Median(wizard);
  std::printf("empty program, start to end (median of %d): %.0f ms\n", runs, e);
  std::printf("engine, start to first wizard page (median of %d): %.0f ms\n", runs, w);
  std::printf("first page beyond an empty program's start: %.0f ms (goal: at most 500 ms); ratio %.2f\n", w - e,
              e > 0 ? w / e : 0.0);
  return 0;
}
