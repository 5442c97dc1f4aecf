/*
 * Resolves shell folder constants and IDs to paths through one bound SHGetFolderPathA pointer.
 * InitShellFolderLibrary has to run first, as GetShellFolder finds nothing while no function is
 * bound. Lookups take the folder's number from a table and keep results in a cache, which binding
 * another function empties. This state is shared by the process and has no lock.
 */
#include "setup/ShellFolders.h"

#include <map>

#include "base/Exception.h"
#include "base/PathFunc.h"
#include "base/StrFormat.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "install/VersionNumbers.h"
#include "setup/SetupSession.h"
#include "win/File.h"
#include "win/FileFunc.h"
#include "win/HandleTypes.h"
#include "win/SystemFunc.h"

namespace orvo {

namespace {

struct TFolderRow {
  const char* userName;
  const char* commonName;
  int userCSIDL;
  int commonCSIDL;  // -1: the user variant always
};

// Rows are indexed by TShellFolderID, so their order must match the enum: sfAppData is 6, and row
// 6 holds 0x1A for the user and 0x23 for the common folder.
constexpr TFolderRow kFolders[kShellFolderCount] = {
    {"userdesktop", "commondesktop", 0x10, 0x19},     {"userstartmenu", "commonstartmenu", 0x0B, 0x16},
    {"userprograms", "commonprograms", 0x02, 0x17},   {"userstartup", "commonstartup", 0x07, 0x18},
    {"sendto", "sendto", 0x09, -1},                   {"fonts", "fonts", 0x14, -1},
    {"userappdata", "commonappdata", 0x1A, 0x23},     {"userdocs", "commondocs", 0x05, 0x2E},
    {"usertemplates", "commontemplates", 0x15, 0x2D}, {"userfavorites", "commonfavorites", 0x06, 0x1F},
    {"localappdata", "localappdata", 0x1C, -1},
};

constexpr DWORD kCsidlFlagCreate = 0x8000;

TSHGetFolderPathA BoundFn = nullptr;
TModule Shell32DLL, ShFolderDLL;
std::map<std::pair<bool, int>, std::string> Cache;

[[noreturn]] void RaiseInternal(const std::string& detail) {
  throw Exception(FmtSetupMessage1(msgErrorInternal, detail));
}

// Loaded by full path; a failure names the library's file.
HMODULE LoadByFullPath(const std::string& path) {
  HMODULE m = ::LoadLibraryA(path.c_str());
  if (!m) RaiseInternal(Format("Failed to load DLL \"%s\"", ExtractFileName(path).c_str()));
  return m;
}

}  // namespace

int ShellFolderCSIDL(bool common, TShellFolderID id) {
  const TFolderRow& row = kFolders[id];
  return common && row.commonCSIDL >= 0 ? row.commonCSIDL : row.userCSIDL;
}

bool ShellFolderFromConstName(const std::string& name, bool& common, TShellFolderID& id) {
  for (int k = 0; k < kShellFolderCount; ++k) {
    if (name == kFolders[k].userName || name == kFolders[k].commonName) {
      id = static_cast<TShellFolderID>(k);
      // sendto, fonts and localappdata have the same text in both columns, so the name alone can't
      // tell the variant; the -1 makes them user folders.
      common = kFolders[k].commonCSIDL >= 0 && name == kFolders[k].commonName;
      return true;
    }
  }
  return false;
}

void SetShellFolderFunction(TSHGetFolderPathA fn) {
  BoundFn = fn;
  Cache.clear();
}

std::string GetShellFolder(bool common, TShellFolderID id, bool create) {
  if (id < 0 || id >= kShellFolderCount) return {};
  if (common && id != sfAppData && id != sfDocs && !(WindowsVersion.IsNT && IsAdmin)) common = false;
  // Settled before the key is built, so a common and a user request for sfFonts share the entry
  // (false, 5).
  if (kFolders[id].commonCSIDL < 0) common = false;
  const auto key = std::make_pair(common, static_cast<int>(id));
  std::string value;
  if (auto it = Cache.find(key); it != Cache.end()) {
    value = it->second;
  } else {
    if (BoundFn) {
      char buffer[MAX_PATH + 1] = {};
      const HRESULT hr = BoundFn(nullptr, ShellFolderCSIDL(common, id) | (create ? kCsidlFlagCreate : 0), nullptr,
                                 0, buffer);
      if (hr == S_OK) value = RemoveBackslashUnlessRoot(PathExpand(buffer));
    }
    // An empty result is remembered only when creation was asked for; after a plain lookup, a
    // later call with create set still gets to try.
    if (create || !value.empty()) Cache[key] = value;
  }
  // The recursion is one level deep, because the second call passes false.
  if (value.empty() && common) return GetShellFolder(false, id, create);
  return value;
}

void InitShellFolderLibrary(const std::string& tempDir) {
  const std::string ours = AddBackslash(tempDir) + "_shfoldr.dll";
  HRSRC res = ::FindResourceA(nullptr, "SHFOLDERDLL", MAKEINTRESOURCEA(10) /* RT_RCDATA */);
  HGLOBAL loaded = res ? ::LoadResource(nullptr, res) : nullptr;
  const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
  if (!bytes) RaiseInternal("Failed to find the SHFOLDERDLL resource");
  {
    // The block closes the file, opened without sharing, before its version is read and it may be
    // loaded.
    TFile f(ours, FileCreateMode::CreateAlways, FileAccessMode::Write, FileShareMode::None);
    f.Write(bytes, ::SizeofResource(nullptr, res));
  }
  DWORD oursMS, oursLS;
  if (!GetVersionNumbers(ours, oursMS, oursLS)) RaiseInternal("Failed to get version numbers of _shfoldr.dll");
  std::string chosen = ours;
  const std::string system = AddBackslash(GetSystemDir()) + "shfolder.dll";
  DWORD sysMS, sysLS;
  // The high halves decide and the low halves only break a tie: 0x00050032 beats 0x00050000
  // whatever follows, and equal versions pick the system's copy.
  if (GetVersionNumbers(system, sysMS, sysLS) &&
      (sysMS > oursMS || (sysMS == oursMS && sysLS >= oursLS)))
    chosen = system;
  // The shell first, from the system directory: the folder library calls it.
  Shell32DLL.Reset(LoadByFullPath(AddBackslash(GetSystemDir()) + "shell32.dll"));
  ShFolderDLL.Reset(LoadByFullPath(chosen));
  auto fn = reinterpret_cast<TSHGetFolderPathA>(
      reinterpret_cast<void*>(::GetProcAddress(ShFolderDLL.Get(), "SHGetFolderPathA")));
  if (!fn) RaiseInternal("Failed to get address of SHGetFolderPathA function");
  SetShellFolderFunction(fn);
}

void FreeShellFolderLibrary() {
  // Unbinding first keeps GetShellFolder from calling into a library that is about to be unloaded.
  SetShellFolderFunction(nullptr);
  ShFolderDLL.Reset();
  Shell32DLL.Reset();
}

}  // namespace orvo
