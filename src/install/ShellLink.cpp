/*
 * Builds a shortcut in a COM link object and saves it to disk. CreateShellLink obtains the object,
 * fills it through IShellLinkW or IShellLinkA, saves it through IPersistFile and then works out
 * which name the file ended up with. COM must already be initialized on the calling thread,
 * because nothing here does it. The interfaces sit in TComPtr objects, so they are released on
 * each way out, including a raised error.
 */
#include "install/ShellLink.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "base/PathFunc.h"
#include "base/Utf.h"
#include "install/Win32Failure.h"
#include "setup/SetupSession.h"
#include "win/FileFunc.h"
#include "win/Syscall.h"
#include "win/SystemFunc.h"

namespace orvo {

namespace {

const CLSID kCLSIDFolderShortcut = {0x0AFACED1, 0xE828, 0x11D1, {0x91, 0x87, 0xB5, 0x32, 0xF1, 0xE9, 0x57, 0x5D}};

// Owns one COM reference and releases it on destruction. Put exposes the raw slot without
// releasing what is in it, so use it on an empty pointer only. Do not copy instances: a copy adds
// no reference, and both would release the same one.
template <class T>
class TComPtr {
public:
  ~TComPtr() {
    if (p_) p_->Release();
  }
  T** Put() { return &p_; }
  T* operator->() const { return p_; }
  T* Get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

private:
  T* p_ = nullptr;
};

std::wstring Wide(const std::string& s, UINT codePage) {
  // MultiByteToWideChar treats a zero length as an error, so empty text is answered first. The
  // explicit length also means that n counts no terminator.
  if (s.empty()) return {};
  const int n = ::MultiByteToWideChar(codePage, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(n > 0 ? n : 0, L'\0');
  if (n > 0) ::MultiByteToWideChar(codePage, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}
std::string Ansi(const wchar_t* w) {
  const int n = ::WideCharToMultiByte(CP_ACP, 0, w, -1, nullptr, 0, nullptr, nullptr);
  // The length -1 makes n include the terminator, so 1 means an empty string and 0 a failure.
  if (n <= 1) return {};
  std::string s(n - 1, '\0');
  ::WideCharToMultiByte(CP_ACP, 0, w, -1, s.data(), n, nullptr, nullptr);
  return s;
}

}  // namespace

std::string CreateShellLink(const std::string& fileName, const std::string& description, const std::string& target,
                            const std::string& params, const std::string& workingDir, const std::string& iconFile,
                            int iconIndex, int showCmd, uint16_t hotKey, bool folderShortcut) {
  const bool nt = UsingWinNT();
  bool isFolderShortcut = false;
  TComPtr<IUnknown> obj;
  // When this object cannot be created, obj stays null and an ordinary link is made below. The
  // flag is set only on success, so the fallback keeps its ".lnk" name.
  if (folderShortcut &&
      SUCCEEDED(::CoCreateInstance(kCLSIDFolderShortcut, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   reinterpret_cast<void**>(obj.Put()))))
    isFolderShortcut = true;
  if (!obj) {
    const HRESULT hr = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                          reinterpret_cast<void**>(obj.Put()));
    if (FAILED(hr)) RaiseOleError("CoCreateInstance", hr);
  }
  if (nt) {
    TComPtr<IShellLinkW> link;
    HRESULT hr = obj->QueryInterface(IID_IShellLinkW, reinterpret_cast<void**>(link.Put()));
    if (FAILED(hr)) RaiseOleError("QueryInterface", hr);
    link->SetPath(Wide(target, CP_UTF8).c_str());
    link->SetArguments(Wide(params, CP_UTF8).c_str());
    if (!workingDir.empty()) link->SetWorkingDirectory(Wide(workingDir, CP_UTF8).c_str());
    if (!iconFile.empty()) link->SetIconLocation(Wide(iconFile, CP_UTF8).c_str(), iconIndex);
    link->SetShowCmd(showCmd);
    if (!description.empty()) link->SetDescription(Wide(description, CP_UTF8).c_str());
    if (hotKey != 0) link->SetHotkey(hotKey);
  } else {
    TComPtr<IShellLinkA> link;
    HRESULT hr = obj->QueryInterface(IID_IShellLinkA, reinterpret_cast<void**>(link.Put()));
    if (FAILED(hr)) RaiseOleError("QueryInterface", hr);
    link->SetPath(target.c_str());
    link->SetArguments(params.c_str());
    if (!workingDir.empty()) link->SetWorkingDirectory(workingDir.c_str());
    if (!iconFile.empty()) link->SetIconLocation(iconFile.c_str(), iconIndex);
    link->SetShowCmd(showCmd);
    if (!description.empty()) link->SetDescription(description.c_str());
    if (hotKey != 0) link->SetHotkey(hotKey);
  }
  TComPtr<IPersistFile> file;
  HRESULT hr = obj->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.Put()));
  if (FAILED(hr)) RaiseOleError("QueryInterface", hr);
  // A folder shortcut asked for as "App.lnk" is saved as "App" where the condition below holds.
  // fileName keeps its extension for the checks after the save.
  std::string saveName = fileName;
  // Windows XP and later save folder shortcuts as a folder without the extension.
  if (isFolderShortcut && WindowsVersion.Version > 0x0500FFFF) saveName = ChangeFileExt(fileName, "");
  // TRUE makes the saved file the object's current file, which GetCurFile reports below.
  hr = sys::PersistFileSave(file.Get(), Wide(saveName, CP_ACP).c_str(), TRUE);
  if (FAILED(hr)) RaiseOleError("IPersistFile::Save", hr);

  LPOLESTR current = nullptr;
  // The object's own answer comes first, as it reflects a changed extension. The string belongs to
  // the caller and is freed once it has been copied.
  if (file->GetCurFile(&current) == S_OK && current) {
    std::string name = Ansi(current);
    ::CoTaskMemFree(current);
    if (!name.empty()) return name;
  }
  // Without an answer from the object, the disk decides: the requested name, then the ".pif"
  // variant, and the requested name again if neither is found.
  if (FileOrDirExists(fileName)) return fileName;
  const std::string pif = ChangeFileExt(fileName, ".pif");
  if (FileExists(pif)) return pif;
  return fileName;
}

}  // namespace orvo
