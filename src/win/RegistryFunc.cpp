/*
 * Reads registry strings, tests whether values exist and deletes keys. String reads share one
 * helper that fetches the raw bytes; the callers then check the type and tidy the trailing nulls.
 * Value tests and tree deletion branch on the Windows family, because the two families treat
 * unnamed values and subkeys differently. The string readers leave `result` untouched when they
 * return false.
 */
#include "win/RegistryFunc.h"

#include <vector>

#include "win/HandleTypes.h"
#include "win/Syscall.h"
#include "win/SystemFunc.h"

namespace orvo {
namespace {

// Reads a value's type and bytes; the size may change between the two calls,
// so it asks again while the system says the buffer is too small.
bool QueryRaw(HKEY key, const std::string& name, DWORD& type, std::vector<BYTE>& data) {
  DWORD size = 0;
  LONG r = sys::RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size);
  for (int tries = 0; r == ERROR_SUCCESS || r == ERROR_MORE_DATA; ++tries) {
    data.resize(size + 1);  // room for a terminator the value may lack
    // The spare byte is not offered to the system, so `got` starts at `size`, not at the buffer's
    // length.
    DWORD got = size;
    r = sys::RegQueryValueExA(key, name.c_str(), nullptr, &type, data.data(), &got);
    if (r == ERROR_SUCCESS) {
      data.resize(got);
      return true;
    }
    // Gives up after ten reads, so a value that keeps growing cannot hold the loop forever.
    if (r != ERROR_MORE_DATA || tries > 8) break;
    // Takes the size the system reported if it is larger, else grows by itself: 100 becomes 216.
    size = got > size ? got : size * 2 + 16;
  }
  return false;
}

}  // namespace

bool RegQueryStringValue(HKEY key, const std::string& name, std::string& result) {
  DWORD type = 0;
  std::vector<BYTE> data;
  if (!QueryRaw(key, name, type, data) || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
  // Stored data may end in no null, one or several; all trailing ones go, while nulls inside the
  // text stay.
  size_t n = data.size();
  while (n > 0 && data[n - 1] == 0) --n;
  result.assign(reinterpret_cast<const char*>(data.data()), n);
  return true;
}

bool RegQueryMultiStringValue(HKEY key, const std::string& name, std::string& result) {
  DWORD type = 0;
  std::vector<BYTE> data;
  if (!QueryRaw(key, name, type, data) || type != REG_MULTI_SZ) return false;
  size_t n = data.size();
  while (n > 0 && data[n - 1] == 0) --n;
  result.assign(reinterpret_cast<const char*>(data.data()), n);
  // Leaves each string ended by exactly one null: the bytes a, 0, b, 0, 0 are trimmed to a, 0, b
  // and become a, 0, b, 0. An empty list stays an empty string.
  if (n > 0) result += '\0';
  return true;
}

bool RegValueExists(HKEY key, const std::string& name) {
  if (name.empty() && !UsingWinNT()) {
    // These systems answer a query of the unnamed value even when it is unset.
    for (DWORD i = 0;; ++i) {
      // Two bytes are enough, as only an empty name matters; a longer one gives ERROR_MORE_DATA
      // and the loop moves on.
      char buf[2];
      DWORD len = sizeof buf;
      LONG r = sys::RegEnumValueA(key, i, buf, &len, nullptr, nullptr, nullptr, nullptr);
      if (r == ERROR_SUCCESS && len == 0) return true;
      if (r != ERROR_SUCCESS && r != ERROR_MORE_DATA) return false;
    }
  }
  return sys::RegQueryValueExA(key, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

LONG RegDeleteKeyIncludingSubkeys(HKEY root, const std::string& subkey) {
  if (UsingWinNT()) {
    // Closed at the end of this block, before the key itself is deleted below. If it cannot be
    // opened, the deletion is still tried and its result tells the caller.
    TRegKey key;
    if (sys::RegOpenKeyExA(root, subkey.c_str(), 0, KEY_ENUMERATE_SUB_KEYS, key.Put()) == ERROR_SUCCESS) {
      std::vector<char> name(256);
      DWORD index = 0;
      for (;;) {
        DWORD len = static_cast<DWORD>(name.size());
        LONG r = sys::RegEnumKeyExA(key.Get(), index, name.data(), &len, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_MORE_DATA) {
          // The buffer doubles from 256 up to 65536 and the same index is asked again; beyond that
          // the enumeration stops.
          if (name.size() > 65535) break;
          name.resize(name.size() * 2);
          continue;
        }
        if (r != ERROR_SUCCESS) break;
        std::string child = subkey + "\\" + std::string(name.data(), len);
        // A deleted subkey shifts the rest down, so the same index then names the next one. Only a
        // failed deletion advances it, which steps over that subkey and lets the loop end.
        if (RegDeleteKeyIncludingSubkeys(root, child) != ERROR_SUCCESS) ++index;
      }
    }
  }
  // Windows 95/98/Me delete the whole tree here.
  return sys::RegDeleteKeyA(root, subkey.c_str());
}

// Deletes the key only if it has neither subkeys nor values; otherwise returns ERROR_DIR_NOT_EMPTY
// and changes nothing.
LONG RegDeleteKeyIfEmpty(HKEY root, const std::string& subkey) {
  TRegKey key;
  LONG r = sys::RegOpenKeyExA(root, subkey.c_str(), 0, KEY_QUERY_VALUE, key.Put());
  if (r != ERROR_SUCCESS) return r;
  DWORD subkeys = 0, values = 0;
  r = sys::RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                            nullptr, nullptr, nullptr);
  if (r != ERROR_SUCCESS) return r;
  if (subkeys != 0 || values != 0) return ERROR_DIR_NOT_EMPTY;
  // Closed first, since a deleted key lingers until its last open handle is gone.
  key.Reset();
  return sys::RegDeleteKeyA(root, subkey.c_str());
}

}  // namespace orvo
