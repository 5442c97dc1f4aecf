/*
 * Checks reading values and deleting keys on a real registry, below a key that SetUp creates and
 * TearDown removes. Set, MakeKey and KeyExists call the registry API directly, so a test's
 * preparation and checks do not lean on the functions under test; TearDown does, for its clean-up.
 * Value tests read through the open key_, while key tests pass a path built from base_. Some tests
 * arm a fault to reach branches that a healthy registry does not take.
 */
#include "win/RegistryFunc.h"

#include <gtest/gtest.h>

#include "base/StrFormat.h"
#include "win/HandleTypes.h"
#include "win/Syscall.h"

namespace orvo {
namespace {

// Each test works below its own key of HKCU\Software\OrvoTest, in Wine's real registry.
class RegistryFuncTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs and neighbouring tests out of each
    // other's keys.
    base_ = Format("Software\\OrvoTest\\%lu-%s", GetCurrentProcessId(),
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, base_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key_.Put(),
                              nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    // Disarming comes first, or a fault still armed could hit the clean-up and leave keys behind.
    // The open handle is closed before its key is deleted.
    sys::TSyscallFault::Disarm();
    key_.Reset();
    RegDeleteKeyIncludingSubkeys(HKEY_CURRENT_USER, base_);
  }
  // Stores exactly data.size() bytes and adds no terminator, so each test decides how many zeros a
  // value ends in.
  void Set(const char* name, DWORD type, const std::string& data) {
    ASSERT_EQ(RegSetValueExA(key_.Get(), name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                             static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
  }
  // RegCreateKeyExA also creates missing parents, so one call with "t\\a\\deep\\deeper" makes four
  // keys. The handle is closed on return and does not get in the way of a later deletion.
  void MakeKey(const std::string& sub) {
    TRegKey k;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, (base_ + "\\" + sub).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, k.Put(), nullptr),
              ERROR_SUCCESS);
  }
  // An empty sub asks about the test's own base key.
  bool KeyExists(const std::string& sub) {
    TRegKey k;
    std::string p = sub.empty() ? base_ : base_ + "\\" + sub;
    return RegOpenKeyExA(HKEY_CURRENT_USER, p.c_str(), 0, KEY_READ, k.Put()) == ERROR_SUCCESS;
  }
  std::string base_;
  TRegKey key_;
};

TEST_F(RegistryFuncTest, StringValuesLoseTrailingZerosOtherTypesAreRefused) {
  // The explicit length keeps the zeros that a plain literal would lose: six bytes go in and "abc"
  // comes out.
  Set("sz", REG_SZ, std::string("abc\0\0\0", 6));
  Set("expand", REG_EXPAND_SZ, std::string("%TEMP%\\x\0", 9));
  Set("noterm", REG_SZ, "raw");
  Set("dword", REG_DWORD, std::string("\1\0\0\0", 4));
  Set("multi", REG_MULTI_SZ, std::string("a\0b\0\0", 5));
  std::string r;
  EXPECT_TRUE(RegQueryStringValue(key_.Get(), "sz", r));
  EXPECT_EQ(r, "abc");
  EXPECT_TRUE(RegQueryStringValue(key_.Get(), "expand", r));
  // Expandable strings come back as stored; the variable is not replaced.
  EXPECT_EQ(r, "%TEMP%\\x");
  EXPECT_TRUE(RegQueryStringValue(key_.Get(), "noterm", r));
  EXPECT_EQ(r, "raw");
  // A refused type or a missing value must leave the output alone, so callers can preset a
  // default.
  r = "untouched";
  EXPECT_FALSE(RegQueryStringValue(key_.Get(), "dword", r));
  EXPECT_FALSE(RegQueryStringValue(key_.Get(), "multi", r));
  EXPECT_FALSE(RegQueryStringValue(key_.Get(), "missing", r));
  EXPECT_EQ(r, "untouched");
}

TEST_F(RegistryFuncTest, MultiStringsEndInExactlyOneSeparator) {
  Set("two", REG_MULTI_SZ, std::string("a\0b\0\0", 5));
  Set("short", REG_MULTI_SZ, std::string("a\0b", 3));
  Set("empty", REG_MULTI_SZ, std::string("\0", 1));
  Set("sz", REG_SZ, "x");
  std::string r;
  EXPECT_TRUE(RegQueryMultiStringValue(key_.Get(), "two", r));
  // The stored five bytes end in two zeros and lose one; the three bytes of "short" have none and
  // gain one. Both give the same four bytes.
  EXPECT_EQ(r, std::string("a\0b\0", 4));
  EXPECT_TRUE(RegQueryMultiStringValue(key_.Get(), "short", r));
  EXPECT_EQ(r, std::string("a\0b\0", 4));
  EXPECT_TRUE(RegQueryMultiStringValue(key_.Get(), "empty", r));
  // A list holding nothing but its terminator becomes an empty string, without a separator.
  EXPECT_EQ(r, "");
  r = "keep";
  EXPECT_FALSE(RegQueryMultiStringValue(key_.Get(), "sz", r));
  EXPECT_EQ(r, "keep");
}

TEST_F(RegistryFuncTest, ValueExistsIncludingTheDefaultValue) {
  // The empty name stands for a key's default value, which does not exist until it is set, even
  // though the key does.
  EXPECT_FALSE(RegValueExists(key_.Get(), ""));
  EXPECT_FALSE(RegValueExists(key_.Get(), "v"));
  Set("v", REG_DWORD, std::string(4, '\0'));
  Set("", REG_SZ, std::string("d\0", 2));
  EXPECT_TRUE(RegValueExists(key_.Get(), "v"));
  EXPECT_TRUE(RegValueExists(key_.Get(), ""));
}

TEST_F(RegistryFuncTest, DeleteIncludingSubkeysRemovesTheTree) {
  MakeKey("t\\a\\deep\\deeper");
  MakeKey("t\\b");
  MakeKey("t\\c\\x");
  EXPECT_EQ(RegDeleteKeyIncludingSubkeys(HKEY_CURRENT_USER, base_ + "\\t"), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists("t"));
  // The tree is gone, so a second deletion has to report an error and not success.
  EXPECT_NE(RegDeleteKeyIncludingSubkeys(HKEY_CURRENT_USER, base_ + "\\t"), ERROR_SUCCESS);
}

// Guards against two wrong ways to walk the subkeys. Staying at index 0 after the failure would
// delete "a" on the second try, as the fault fires once; advancing after a success as well would
// skip "c", which has just moved into the place of "b".
TEST_F(RegistryFuncTest, EnumerationIndexAdvancesOnlyPastAFailedSubkey) {
  MakeKey("t\\a");
  MakeKey("t\\b");
  MakeKey("t\\c");
  // The first deletion (of leaf "a") fails; "b" and "c" then move into index 1 in turn.
  sys::TSyscallFault::Arm("RegDeleteKeyA", 1, ERROR_ACCESS_DENIED);
  // "t" still holds "a" and so cannot be deleted itself.
  EXPECT_NE(RegDeleteKeyIncludingSubkeys(HKEY_CURRENT_USER, base_ + "\\t"), ERROR_SUCCESS);
  EXPECT_TRUE(KeyExists("t\\a"));
  EXPECT_FALSE(KeyExists("t\\b"));
  EXPECT_FALSE(KeyExists("t\\c"));
}

TEST_F(RegistryFuncTest, NameBufferDoublingStopsPast65535Characters) {
  MakeKey("t\\a");
  // A system that always asks for more room: 256, 512, ... 65536 characters, then stop.
  sys::TSyscallFault::Arm("RegEnumKeyExA", 1, ERROR_MORE_DATA, true);
  EXPECT_NE(RegDeleteKeyIncludingSubkeys(HKEY_CURRENT_USER, base_ + "\\t"), ERROR_SUCCESS);
  // Doubling from 256 to 65536 takes eight steps, which makes nine calls. The fourth argument of
  // Arm keeps the fault firing on every one of them.
  EXPECT_EQ(sys::TSyscallFault::Calls(), 9);
  sys::TSyscallFault::Disarm();
  EXPECT_TRUE(KeyExists("t\\a"));
  // A single ERROR_MORE_DATA only grows the buffer.
  sys::TSyscallFault::Arm("RegEnumKeyExA", 1, ERROR_MORE_DATA);
  EXPECT_EQ(RegDeleteKeyIncludingSubkeys(HKEY_CURRENT_USER, base_ + "\\t"), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists("t"));
}

TEST_F(RegistryFuncTest, DeleteIfEmpty) {
  MakeKey("withvalue");
  {
    TRegKey k;
    // The inner scope closes this handle before the deletion is tried.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, (base_ + "\\withvalue").c_str(), 0, KEY_SET_VALUE, k.Put()),
              ERROR_SUCCESS);
    RegSetValueExA(k.Get(), "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2);
  }
  MakeKey("withsub\\child");
  MakeKey("empty");
  // 145 is ERROR_DIR_NOT_EMPTY. One value or one subkey is enough for the refusal, and the key
  // stays as it was.
  EXPECT_EQ(RegDeleteKeyIfEmpty(HKEY_CURRENT_USER, base_ + "\\withvalue"), 145);
  EXPECT_TRUE(KeyExists("withvalue"));
  EXPECT_EQ(RegDeleteKeyIfEmpty(HKEY_CURRENT_USER, base_ + "\\withsub"), 145);
  EXPECT_TRUE(KeyExists("withsub\\child"));
  EXPECT_EQ(RegDeleteKeyIfEmpty(HKEY_CURRENT_USER, base_ + "\\empty"), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists("empty"));
  EXPECT_EQ(RegDeleteKeyIfEmpty(HKEY_CURRENT_USER, base_ + "\\empty"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryFuncTest, AFailedQueryReadsAsMissing) {
  Set("sz", REG_SZ, "abc");
  // Both counted queries belong to the first read: the first succeeds and the second fails. Output
  // must not be touched until the last query has worked.
  sys::TSyscallFault::Arm("RegQueryValueExA", 2, ERROR_ACCESS_DENIED);
  std::string r = "keep";
  EXPECT_FALSE(RegQueryStringValue(key_.Get(), "sz", r));
  EXPECT_EQ(r, "keep");
  EXPECT_TRUE(RegQueryStringValue(key_.Get(), "sz", r));
  EXPECT_EQ(r, "abc");
}

}  // namespace
}  // namespace orvo
