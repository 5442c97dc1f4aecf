// orvo_boxwatch COMMAND-LINE: starts the program, and for every message box it
// shows prints "caption: ..." and the text's lines as "text: ...", then clicks
// OK; at the end prints "exit: N". A box that stays after its click, or a
// program that does not end within a minute, ends the watch with exit code 2.
#include <windows.h>

#include <cstdio>
#include <string>

#include "UiDriver.h"
#include "base/Utf.h"

using namespace orvo;
using namespace orvo::uitest;

namespace {

void Print(const char* prefix, const std::wstring& text) {
  std::string s = WideToUtf8(text);
  size_t start = 0;
  for (;;) {
    size_t end = s.find('\n', start);
    std::string line = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::printf("%s%s\n", prefix, line.c_str());
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::fflush(stdout);
}

// The box's message: the longest text among its static controls (the icon has none).
std::wstring BoxText(HWND box) {
  std::wstring best;
  for (HWND s : FindAllOfClass(box, L"Static")) {
    std::wstring t = GetText(s);
    if (t.size() > best.size()) best = t;
  }
  return best;
}

}  // namespace

int main() {
  // Everything after this program's own (first) argument.
  std::wstring cmd = GetCommandLineW();
  size_t pos = cmd[0] == L'"' ? cmd.find(L'"', 1) + 1 : cmd.find(L' ');
  cmd = pos == std::wstring::npos || pos > cmd.size() ? std::wstring() : cmd.substr(pos);
  while (!cmd.empty() && cmd[0] == L' ') cmd.erase(0, 1);
  if (cmd.empty()) {
    std::fprintf(stderr, "usage: orvo_boxwatch COMMAND-LINE\n");
    return 2;
  }
  TProcess p(cmd);
  const DWORD start = GetTickCount();
  HWND last = nullptr;
  while (p.Running()) {
    if (GetTickCount() - start > 60000) {
      std::printf("timeout\n");
      return 2;
    }
    HWND box = WaitForWindow(p.Id(), L"#32770", L"", 200);
    if (!box) continue;
    if (box == last) {
      std::printf("the box stayed after OK\n");
      return 2;
    }
    last = box;
    Print("caption: ", GetText(box));
    Print("text: ", BoxText(box));
    HWND ok = FindByText(box, L"Button", L"OK");
    if (!ok) {
      std::printf("no OK button\n");
      return 2;
    }
    Click(ok);
    for (int i = 0; i < 100 && IsWindow(box); ++i) Sleep(20);
  }
  std::printf("exit: %ld\n", p.Wait(10000));
  return 0;
}
