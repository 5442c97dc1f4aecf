/*
 * Keeps per-file user counts in the machine-wide registry. Both public functions open the key,
 * read the value through ReadCount into a TSharedCount, adjust the number and store it through
 * WriteCount in the type it was found in. A value that cannot be read as a count is treated as
 * absent, while a failing write, or a key that exists but cannot be opened, raises an exception.
 */
#include "install/SharedCount.h"

#include <windows.h>

#include <cstdlib>

#include "base/Exception.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "install/Win32Failure.h"
#include "win/HandleTypes.h"
#include "win/Syscall.h"

namespace orvo {

const char kSharedDLLsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

namespace {

struct TSharedCount {
  bool found = false;  // a readable value of one of the three types
  DWORD type = REG_DWORD;
  long count = 0;
};

// A REG_SZ count: optional sign and decimal digits, nothing else.
bool ParseDecimal(const std::string& s, long& out) {
  size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  // Rejects an empty string and a lone sign.
  if (i == s.size()) return false;
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
    // Checked after each digit, so v * 10 + 9 cannot overflow long long. The limit is on the
    // magnitude: "-2147483647" passes, "-2147483648" does not.
    if (v > 0x7FFFFFFFLL) return false;
  }
  out = static_cast<long>(neg ? -v : v);
  return true;
}

TSharedCount ReadCount(HKEY key, const std::string& name) {
  TSharedCount c;
  DWORD type = 0, size = 0;
  if (sys::RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return c;
  // Keeps the second query within buf. That query gets this size as its capacity, so a value that
  // grew in between fails and counts as not found.
  if (size > 64) return c;  // no count is that long
  unsigned char buf[65] = {};
  if (sys::RegQueryValueExA(key, name.c_str(), nullptr, &type, buf, &size) != ERROR_SUCCESS) return c;
  switch (type) {
    case REG_SZ: {
      std::string s(reinterpret_cast<char*>(buf), size);
      while (!s.empty() && s.back() == '\0') s.pop_back();
      long v;
      if (ParseDecimal(s, v)) c = {true, REG_SZ, v};
      break;
    }
    case REG_BINARY:
      if (size >= 1 && size <= 4) {
        uint32_t v = 0;
        // Lowest byte first: bytes 02 01 give 0x0102 = 258. Shorter data is zero-extended, so only
        // a four-byte value can come out negative.
        for (DWORD i = 0; i < size; ++i) v |= static_cast<uint32_t>(buf[i]) << (8 * i);
        c = {true, REG_BINARY, static_cast<long>(static_cast<int32_t>(v))};
      }
      break;
    case REG_DWORD:
      if (size == 4) {
        uint32_t v = buf[0] | (buf[1] << 8) | (buf[2] << 16) | (static_cast<uint32_t>(buf[3]) << 24);
        c = {true, REG_DWORD, static_cast<long>(static_cast<int32_t>(v))};
      }
      break;
  }
  return c;
}

void WriteCount(HKEY key, const std::string& name, DWORD type, long count) {
  LONG r;
  if (type == REG_SZ) {
    std::string s = std::to_string(count);
    r = sys::RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(s.c_str()),
                       static_cast<DWORD>(s.size() + 1));
  } else {
    // REG_BINARY also lands here and is written back as four bytes, even when one to three were
    // read.
    DWORD v = static_cast<DWORD>(count);
    r = sys::RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(&v), sizeof v);
  }
  if (r != ERROR_SUCCESS)
    throw Exception(FmtSetupMessage(msgErrorRegWriteKey, {"HKEY_LOCAL_MACHINE", kSharedDLLsKey}) + "\r\n\r\n" +
                    FunctionFailedText("RegSetValueEx", static_cast<DWORD>(r)));
}

[[noreturn]] void RaiseKeyError(const char* function, LONG code) {
  throw Exception(FmtSetupMessage(msgErrorRegOpenKey, {"HKEY_LOCAL_MACHINE", kSharedDLLsKey}) + "\r\n\r\n" +
                  FunctionFailedText(function, static_cast<DWORD>(code)));
}

}  // namespace

void IncrementSharedCount(const std::string& fileName, bool alreadyExisted) {
  TRegKey key;
  DWORD disposition = 0;
  LONG r = sys::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSharedDLLsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, key.Put(), &disposition);
  if (r != ERROR_SUCCESS) RaiseKeyError("RegCreateKeyEx", r);
  TSharedCount c = ReadCount(key.Get(), fileName);
  long count = c.found ? c.count : 0;
  // A negative count is taken as zero. An existing file without a count stands for one earlier
  // user, so it ends at 1 + 1 = 2; a new file ends at 0 + 1 = 1, and a stored 3 becomes 4 in both
  // cases.
  if (count < 0) count = 0;
  if (count == 0 && alreadyExisted) count = 1;
  WriteCount(key.Get(), fileName, c.found ? c.type : REG_DWORD, count + 1);
}

bool DecrementSharedCount(const std::string& fileName) {
  TRegKey key;
  LONG r = sys::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDLLsKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, key.Put());
  // Without the key there is no count to lower; this is a normal result, not an error.
  if (r == ERROR_FILE_NOT_FOUND) return false;
  if (r != ERROR_SUCCESS) RaiseKeyError("RegOpenKeyEx", r);
  TSharedCount c = ReadCount(key.Get(), fileName);
  if (!c.found) return false;
  // A stored 3 becomes 2 and stays; a stored 1 or 0 leaves nothing above zero, so the value goes
  // away.
  long count = c.count - 1;
  if (count > 0) {
    WriteCount(key.Get(), fileName, c.type, count);
    return false;
  }
  sys::RegDeleteValueA(key.Get(), fileName.c_str());
  return true;
}

}  // namespace orvo
