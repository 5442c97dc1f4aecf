/*
 * Tests the usage counts that installed shared files have in the registry. Each test works on the
 * real SharedDLLs key but under a value name made from the process number and a tag, deletes that
 * value beforehand and cleans up afterwards. The helper functions read and write raw bytes with
 * their registry type, so the tests see the stored form and not just the number. Armed faults make
 * single registry calls fail to check the error messages.
 */
#include "install/SharedCount.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "base/Exception.h"
#include "base/StrFormat.h"
#include "win/Syscall.h"

namespace orvo {
namespace {

// A value name of its own per test process (tests run in parallel).
std::string TestFileName(const char* tag) {
  return Format("C:\\OrvoTest\\%lu\\%s.dll", GetCurrentProcessId(), tag);
}

struct TValue {
  bool exists = false;
  DWORD type = 0;
  std::string data;
};

// A missing key, a missing value and data longer than the 64-byte buffer all come back as exists
// == false. For strings the data includes the terminating null, as stored.
TValue ReadValue(const std::string& name) {
  TValue v;
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDLLsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return v;
  char buf[64];
  DWORD size = sizeof buf;
  if (RegQueryValueExA(key, name.c_str(), nullptr, &v.type, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS) {
    v.exists = true;
    v.data.assign(buf, size);
  }
  RegCloseKey(key);
  return v;
}

// Creates the key if needed. The function returns void because ASSERT_EQ needs that; a failed
// assertion leaves this helper but not the calling test.
void WriteValue(const std::string& name, DWORD type, const std::string& data) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSharedDLLsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()));
  RegCloseKey(key);
}

void DeleteValue(const std::string& name) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDLLsKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  RegDeleteValueA(key, name.c_str());
  RegCloseKey(key);
}

// The four bytes as they lie in memory, which on Windows is low byte first, as REG_DWORD stores
// them.
std::string Dword(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// The initial fields describe the value before the call and are ignored when initial is false;
// type and data are what must be stored afterwards.
struct IncCase {
  const char* tag;
  bool initial;
  DWORD initialType;
  std::string initialData;
  bool alreadyExisted;
  DWORD type;
  std::string data;
};

// A usable count goes up by one and keeps its type: "7" becomes "8" as REG_SZ, and the three bytes
// 01 01 00 are read as 0x101 and stored as the four bytes of 0x102. Without a usable count the
// start is 0, or 1 if the file already existed, so the result is 1 or 2. A negative count is
// treated as 0. Text that is no number, five bytes of binary data and other types are replaced by
// a REG_DWORD.
TEST(IncrementSharedCount, KeepsTheTypeItFindsAndCountsAnExistingCopy) {
  const IncCase cases[] = {
      {"missing", false, 0, "", false, REG_DWORD, Dword(1)},
      {"missing-existed", false, 0, "", true, REG_DWORD, Dword(2)},
      {"dword", true, REG_DWORD, Dword(5), true, REG_DWORD, Dword(6)},
      {"dword-zero-existed", true, REG_DWORD, Dword(0), true, REG_DWORD, Dword(2)},
      {"negative", true, REG_DWORD, Dword(0xFFFFFFFF), false, REG_DWORD, Dword(1)},
      {"sz", true, REG_SZ, std::string("7\0", 2), false, REG_SZ, std::string("8\0", 2)},
      {"sz-not-a-number", true, REG_SZ, std::string("seven\0", 6), false, REG_DWORD, Dword(1)},
      {"binary-1", true, REG_BINARY, std::string("\x03", 1), false, REG_BINARY, Dword(4)},
      {"binary-3", true, REG_BINARY, std::string("\x01\x01\x00", 3), false, REG_BINARY, Dword(0x102)},
      {"binary-5", true, REG_BINARY, std::string("\x01\x00\x00\x00\x00", 5), false, REG_DWORD, Dword(1)},
      {"other-type", true, REG_EXPAND_SZ, std::string("3\0", 2), true, REG_DWORD, Dword(2)},
  };
  for (const auto& c : cases) {
    std::string name = TestFileName(c.tag);
    // Removes what an interrupted earlier run with the same process number may have left.
    DeleteValue(name);
    if (c.initial) WriteValue(name, c.initialType, c.initialData);
    IncrementSharedCount(name, c.alreadyExisted);
    TValue v = ReadValue(name);
    EXPECT_TRUE(v.exists) << c.tag;
    EXPECT_EQ(v.type, c.type) << c.tag;
    EXPECT_EQ(v.data, c.data) << c.tag;
    DeleteValue(name);
  }
}

// The result is true when the count has reached zero and the value was removed. Here "2" becomes
// "1" with false, and the next call deletes the value and returns true.
TEST(DecrementSharedCount, DeletesTheValueAtZero) {
  std::string name = TestFileName("dec");
  DeleteValue(name);
  EXPECT_FALSE(DecrementSharedCount(name));  // missing value: nothing changes
  EXPECT_FALSE(ReadValue(name).exists);
  WriteValue(name, REG_SZ, std::string("2\0", 2));
  EXPECT_FALSE(DecrementSharedCount(name));
  EXPECT_EQ(ReadValue(name).data, std::string("1\0", 2));
  EXPECT_TRUE(DecrementSharedCount(name));
  EXPECT_FALSE(ReadValue(name).exists);
  // A count that went wrong (0 or below) is removed as well.
  WriteValue(name, REG_DWORD, Dword(0));
  EXPECT_TRUE(DecrementSharedCount(name));
  EXPECT_FALSE(ReadValue(name).exists);
  // A value that holds no count is left alone.
  WriteValue(name, REG_SZ, std::string("many\0", 5));
  EXPECT_FALSE(DecrementSharedCount(name));
  EXPECT_TRUE(ReadValue(name).exists);
  DeleteValue(name);
}

// Each message starts with the key's text, followed by the failed call without its A suffix and
// the code. The system's own description comes after that and varies, so the checks stop before
// it.
TEST(SharedCount, KeyFailuresRaiseMessage62AndAMissingKeyIsNoError) {
  const std::string keyText =
      "An error occurred while opening the registry key:\r\nHKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs\r\n\r\n";
  std::string name = TestFileName("fault");
  sys::TSyscallFault::Arm("RegCreateKeyExA", 1, ERROR_ACCESS_DENIED);
  try {
    IncrementSharedCount(name, false);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message().rfind(keyText + "RegCreateKeyEx failed; code 5.\r\n", 0), 0u) << e.Message();
  }
  sys::TSyscallFault::Arm("RegOpenKeyExA", 1, ERROR_ACCESS_DENIED);
  try {
    DecrementSharedCount(name);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message().rfind(keyText + "RegOpenKeyEx failed; code 5.\r\n", 0), 0u) << e.Message();
  }
  // ERROR_FILE_NOT_FOUND means that the key does not exist, hence no count to lower; unlike access
  // denied it gives false instead of an exception.
  sys::TSyscallFault::Arm("RegOpenKeyExA", 1, ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(DecrementSharedCount(name));
  sys::TSyscallFault::Disarm();
  EXPECT_FALSE(ReadValue(name).exists);
  // A count that cannot be written: message 63 for the key, the same break, the call's failure.
  sys::TSyscallFault::Arm("RegSetValueExA", 1, ERROR_ACCESS_DENIED);
  try {
    IncrementSharedCount(name, false);
    ADD_FAILURE();
  } catch (const Exception& e) {
    // Uses find rather than a prefix check, so the wording before the key name is left open.
    EXPECT_NE(e.Message().find("\\SharedDLLs\r\n\r\nRegSetValueEx failed; code 5.\r\n"), std::string::npos)
        << e.Message();
  }
  sys::TSyscallFault::Disarm();
  DeleteValue(name);
}

}  // namespace
}  // namespace orvo
