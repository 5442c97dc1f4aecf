/*
 * Reads the renames that Windows will carry out at the next restart, from two registry values on
 * NT or from WININIT.INI on 9x. The Enum functions pass single file names to a callback, while the
 * ReadPendingRenameStore functions return the raw data undivided, fit for comparing one state with
 * another. A store that can't be read counts as empty.
 */
#include "install/PendingRenames.h"

#include <windows.h>

#include "base/PathFunc.h"
#include "base/WininitRename.h"
#include "win/FileFunc.h"
#include "win/HandleTypes.h"
#include "win/Syscall.h"
#include "win/SystemFunc.h"

namespace orvo {
namespace {

const char kSessionManagerKey[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const char* const kPendingValues[] = {"PendingFileRenameOperations", "PendingFileRenameOperations2"};

// Raw data of a value under the Session Manager key; false when it cannot be read.
bool ReadSessionManagerValue(const char* name, std::string& data, DWORD* type = nullptr) {
  TRegKey key;
  if (sys::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManagerKey, 0, KEY_QUERY_VALUE, key.Put()) != ERROR_SUCCESS)
    return false;
  // The size is asked for first and the data fetched second, and the value may grow between the
  // two calls. Each retry asks for the size anew; after four such misses the value counts as
  // unreadable.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD t = 0, size = 0;
    if (sys::RegQueryValueExA(key.Get(), name, nullptr, &t, nullptr, &size) != ERROR_SUCCESS) return false;
    data.assign(size, '\0');
    LONG r = sys::RegQueryValueExA(key.Get(), name, nullptr, &t, reinterpret_cast<BYTE*>(data.data()), &size);
    if (r == ERROR_MORE_DATA) continue;  // grew in between
    if (r != ERROR_SUCCESS) return false;
    // The second call sets the size to what it really delivered, so a value that shrank leaves no
    // padding zeros behind.
    data.resize(size);
    if (type) *type = t;
    return true;
  }
  return false;
}

// Whole file, or false when it does not exist or cannot be read.
bool ReadFileData(const std::string& path, std::string& data) {
  TFileHandle h(sys::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) return false;
  data.clear();
  char buf[16384];
  for (;;) {
    DWORD got = 0;
    // A failure after some data has arrived still returns true, with the part read so far.
    if (!sys::ReadFile(h.Get(), buf, sizeof buf, &got, nullptr)) return !data.empty();
    if (got == 0) return true;
    data.append(buf, got);
  }
}

}  // namespace

void EnumPendingRenamesNT(const TEnumPendingRenamesProc& proc) {
  for (const char* valueName : kPendingValues) {
    std::string data;
    if (!ReadSessionManagerValue(valueName, data)) continue;
    size_t pos = 0;
    while (pos < data.size()) {
      // The data is a run of null-terminated strings, source and target in turn, with an empty
      // target meaning deletion. The callback gets sources and targets alike, without being told
      // which is which.
      size_t end = data.find('\0', pos);
      if (end == std::string::npos) end = data.size();
      std::string name = data.substr(pos, end - pos);
      pos = end + 1;
      size_t skip = 0;
      if (name.size() > skip && name[skip] == '!') ++skip;
      if (name.compare(skip, 4, "\\??\\") == 0) skip += 4;
      // Empty strings, such as deletion targets and the list's final terminator, end here.
      if (name.size() > skip) proc(name.substr(skip));
    }
  }
}

void EnumPendingRenames9x(const std::string& windowsDir, const TEnumPendingRenamesProc& proc) {
  std::string text;
  if (!ReadFileData(AddBackslash(windowsDir) + "WININIT.INI", text)) return;
  EnumWininitRenames(text, proc);
}

void EnumPendingRenames(const TEnumPendingRenamesProc& proc) {
  if (!UsingWinNT()) EnumPendingRenames9x(GetWinDir(), proc);
  else EnumPendingRenamesNT(proc);
}

std::string ReadPendingRenameStoreNT() {
  std::string all;
  for (const char* valueName : kPendingValues) {
    std::string data;
    if (ReadSessionManagerValue(valueName, data)) all += data;
  }
  return all;
}

std::string ReadPendingRenameStore9x(const std::string& windowsDir) {
  std::string data;
  // The result can be ignored: with no file, `data` stays empty.
  ReadFileData(AddBackslash(windowsDir) + "WININIT.INI", data);
  return data;
}

std::string ReadPendingRenameStore() {
  return !UsingWinNT() ? ReadPendingRenameStore9x(GetWinDir()) : ReadPendingRenameStoreNT();
}

}  // namespace orvo
