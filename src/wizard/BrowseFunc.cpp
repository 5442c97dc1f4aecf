/*
 * Runs the shell's folder browser and the common file-open dialog modally and hands the choice
 * back through a reference argument, which stays untouched on cancel or failure. Both functions
 * hold a TTaskWindowsDisabled for as long as their dialog is up. BrowseForFolder relies on a
 * callback to set the starting folder and to switch the OK button, while NewGetOpenFileName passes
 * a converted filter and a fixed buffer that receives the name.
 */
#include "wizard/BrowseFunc.h"

#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include <vector>

#include "win/SystemLibrary.h"

namespace orvo {
namespace {

#ifndef BIF_NONEWFOLDERBUTTON
#define BIF_NONEWFOLDERBUTTON 0x200
#endif

// Trailing separators go, but never those of the root: "C:\Dir\" becomes "C:\Dir", while "C:\"
// (root length 3) and "\" (root length 1) stay as they are.
std::wstring RemoveBackslashUnlessRootW(std::wstring s) {
  auto rootLen = [&]() -> size_t {
    if (s.size() >= 2 && s[1] == L':') return s.size() >= 3 && (s[2] == L'\\' || s[2] == L'/') ? 3 : 2;
    if (!s.empty() && (s[0] == L'\\' || s[0] == L'/')) return 1;
    return 0;
  }();
  while (s.size() > rootLen && (s.back() == L'\\' || s.back() == L'/')) s.pop_back();
  return s;
}

int CALLBACK BrowseCallback(HWND wnd, UINT msg, LPARAM lp, LPARAM data) {
  if (msg == BFFM_INITIALIZED) {
    // TRUE tells the browser that `data` is a path string and not an item id list.
    SendMessageW(wnd, BFFM_SETSELECTIONW, TRUE, data);
  } else if (msg == BFFM_SELCHANGED) {
    // OK only for items that have a file-system path.
    wchar_t path[MAX_PATH];
    BOOL ok = SHGetPathFromIDListW(reinterpret_cast<LPCITEMIDLIST>(lp), path);
    SendMessageW(wnd, BFFM_ENABLEOK, 0, ok);
  }
  return 0;
}

struct TDisabled {
  std::vector<HWND> list;
};

// Records just the windows it disables itself, so one that was already disabled is not enabled by
// the destructor.
BOOL CALLBACK DisableOne(HWND w, LPARAM lp) {
  if (IsWindowVisible(w) && IsWindowEnabled(w)) {
    EnableWindow(w, FALSE);
    reinterpret_cast<TDisabled*>(lp)->list.push_back(w);
  }
  return TRUE;
}

// Disables the program's other windows for a system dialog's lifetime and
// puts the active window back afterwards.
class TTaskWindowsDisabled {
public:
  TTaskWindowsDisabled() : active_(GetActiveWindow()) {
    EnumThreadWindows(GetCurrentThreadId(), &DisableOne, reinterpret_cast<LPARAM>(&d_));
  }
  ~TTaskWindowsDisabled() {
    // Enabling comes before activation, so the window can take input again by the time it becomes
    // active.
    for (HWND w : d_.list) EnableWindow(w, TRUE);
    if (active_ && IsWindow(active_)) SetActiveWindow(active_);
  }

private:
  HWND active_;
  TDisabled d_;
};

}  // namespace

bool BrowseForFolder(const std::wstring& prompt, std::wstring& directory, HWND owner, bool newFolderButton) {
  std::wstring start = RemoveBackslashUnlessRootW(directory);
  HRESULT com = CoInitialize(nullptr);
  bool ok = false;
  {
    TTaskWindowsDisabled disabled;
    BROWSEINFOW bi{};
    bi.hwndOwner = owner;
    bi.lpszTitle = prompt.c_str();
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | (newFolderButton ? 0 : BIF_NONEWFOLDERBUTTON);
    bi.lpfn = &BrowseCallback;
    // The callback gets this pointer as `data`, so `start` must outlive the dialog call.
    bi.lParam = reinterpret_cast<LPARAM>(start.c_str());
    LPITEMIDLIST pidl = SHBrowseForFolderW(&bi);
    if (pidl) {
      wchar_t path[MAX_PATH];
      if (SHGetPathFromIDListW(pidl, path)) {
        directory = path;
        ok = true;
      }
      // The item list returned by the shell belongs to the caller.
      CoTaskMemFree(pidl);
    }
  }
  // S_FALSE (COM already initialized on this thread) counts as success too and needs its matching
  // call; a failed CoInitialize must not be balanced.
  if (SUCCEEDED(com)) CoUninitialize();
  return ok;
}

std::wstring OpenFileFilter(const std::wstring& filter) {
  std::wstring f = filter;
  for (wchar_t& c : f)
    if (c == L'|') c = L'\0';
  f.push_back(L'\0');
  f.push_back(L'\0');
  return f;
}

bool NewGetOpenFileName(const std::wstring& prompt, std::wstring& fileName, const std::wstring& initialDirectory,
                        const std::wstring& filter, const std::wstring& defaultExtension, HWND owner) {
  std::vector<wchar_t> buf(4096, L'\0');
  // A longer starting name is cut to 4095 characters plus the NUL.
  lstrcpynW(buf.data(), fileName.c_str(), static_cast<int>(buf.size()));
  std::wstring f = OpenFileFilter(filter);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.empty() ? nullptr : f.c_str();
  ofn.lpstrFile = buf.data();
  ofn.nMaxFile = static_cast<DWORD>(buf.size());
  ofn.lpstrInitialDir = initialDirectory.empty() ? nullptr : initialDirectory.c_str();
  ofn.lpstrTitle = prompt.c_str();
  ofn.lpstrDefExt = defaultExtension.empty() ? nullptr : defaultExtension.c_str();
  ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
  // The file dialog's library is loaded when a script first asks for the dialog.
  static TSystemLibrary comdlg32("comdlg32.dll");
  static const auto getOpenFileName = comdlg32.Function<decltype(&::GetOpenFileNameW)>("GetOpenFileNameW");
  if (!getOpenFileName) return false;
  TTaskWindowsDisabled disabled;
  if (!getOpenFileName(&ofn)) return false;
  fileName = buf.data();
  return true;
}

}  // namespace orvo
