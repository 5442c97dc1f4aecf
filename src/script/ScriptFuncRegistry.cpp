// The registry functions and the previous data of the uninstall key. Keys are
// opened for exactly what each call needs; every handle is closed on return.
#include <windows.h>

#include "base/Crc32.h"
#include "base/StrFormat.h"
#include "script/ScriptFunctions.h"
#include "win/HandleTypes.h"
#include "win/RegistryFunc.h"
#include "win/Syscall.h"

namespace orvo {
namespace {

using pascal::TNativeCall;
using THost = std::shared_ptr<TScriptHost>;

// The script passes root keys as the 32-bit values of HKEY_CURRENT_USER etc.
HKEY RootKeyOf(TNativeCall& c, size_t i) {
  // The inner cast cuts the value to 32 bits before it is widened to pointer size.
  // HKEY_CURRENT_USER therefore comes out the same whether the script's integer holds 2147483649
  // or -2147483647.
  return reinterpret_cast<HKEY>(static_cast<uintptr_t>(static_cast<uint32_t>(c.Int(i))));
}

// Opens an existing key with just the given rights and does not create one. On any failure the
// returned wrapper is empty, which callers test with "key &&" before they use the handle.
TRegKey Open(HKEY root, const std::string& subkey, REGSAM access) {
  TRegKey key;
  if (sys::RegOpenKeyExA(root, subkey.c_str(), 0, access, key.Put()) != ERROR_SUCCESS) key.Release();
  return key;
}

// Opens the key, or creates it along with missing parents. Which of the two happened is not passed
// on. Only Write uses it; the functions that read or delete go through Open so that they leave no
// new keys behind.
TRegKey Create(HKEY root, const std::string& subkey, REGSAM access) {
  TRegKey key;
  DWORD disposition;
  if (sys::RegCreateKeyExA(root, subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key.Put(),
                           &disposition) != ERROR_SUCCESS)
    key.Release();
  return key;
}

// The raw data of a value of type `wantType`; false when missing or of another type.
bool QueryRaw(HKEY key, const std::string& name, DWORD wantType, std::string& data) {
  DWORD type = 0, size = 0;
  // The first query passes no buffer and only learns type and size, so a value of the wrong type
  // is turned down before memory is allocated.
  if (sys::RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != wantType)
    return false;
  // The value can change between measuring and reading. If it grew from 10 to 16 bytes, the read
  // reports ERROR_MORE_DATA with 16 in got, and the next round uses a buffer of that size. Four
  // attempts bound the loop if another program keeps enlarging it.
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::string buf(size, '\0');
    DWORD got = size;
    LONG r = sys::RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &got);
    if (r == ERROR_MORE_DATA) {
      size = got;
      continue;
    }
    // The type is tested again because the value may have been replaced since the first query. The
    // caller's data is assigned only after this point, so it is untouched on failure.
    if (r != ERROR_SUCCESS || type != wantType) return false;
    buf.resize(got);
    data = buf;
    return true;
  }
  return false;
}

// Creates the key when it is missing, so every registry write function except SETPREVIOUSDATA can
// be called on a path that does not exist yet. The size is in bytes and must already include any
// terminator.
bool Write(HKEY root, const std::string& subkey, const std::string& name, DWORD type, const void* data, DWORD size) {
  TRegKey key = Create(root, subkey, KEY_SET_VALUE);
  return key && sys::RegSetValueExA(key.Get(), name.c_str(), 0, type, static_cast<const BYTE*>(data), size) == 0;
}

bool WriteString(HKEY root, const std::string& subkey, const std::string& name, DWORD type, const std::string& s) {
  // The added byte is the terminating zero, which the registry expects to be counted: "abc" is
  // stored as 4 bytes. The length comes from size(), so zero bytes inside the string are stored
  // too.
  return Write(root, subkey, name, type, s.c_str(), static_cast<DWORD>(s.size() + 1));
}

// Subkey or value names; the name buffer starts at 512 characters and doubles
// while the system reports more data, giving up beyond 65535.
bool EnumNames(HKEY root, const std::string& subkey, bool values, std::vector<std::string>& out) {
  // Listing values and listing subkeys need different access rights; only the one in question is
  // requested.
  TRegKey key = Open(root, subkey, values ? KEY_QUERY_VALUE : KEY_ENUMERATE_SUB_KEYS);
  if (!key) return false;
  std::vector<std::string> names;
  DWORD bufSize = 512;
  // The index advances only after a name has been stored. When the buffer is too small the same
  // index is read again with the larger one, which stays in use for the names that follow.
  for (DWORD index = 0;;) {
    std::string buf(bufSize, '\0');
    // Has to be reset in every round, because the call replaces it with the length of the name it
    // returned, not counting the terminator.
    DWORD len = bufSize;
    LONG r = values ? sys::RegEnumValueA(key.Get(), index, buf.data(), &len, nullptr, nullptr, nullptr, nullptr)
                    : sys::RegEnumKeyExA(key.Get(), index, buf.data(), &len, nullptr, nullptr, nullptr, nullptr);
    if (r == ERROR_NO_MORE_ITEMS) break;
    if (r == ERROR_MORE_DATA) {
      // The sizes run 512, 1024 and so on up to 65536; if that last one is still too small the
      // whole listing fails.
      if (bufSize > 65535) return false;
      bufSize *= 2;
      continue;
    }
    if (r != ERROR_SUCCESS) return false;
    names.push_back(buf.substr(0, len));
    if (names.size() > pascal::kMaxArrayLength) return false;
    ++index;
  }
  // Assigned only after the last name, so a listing that fails halfway does not hand out a partial
  // result.
  out = names;
  return true;
}

// The uninstall key's name: the AppId, or for 58 characters and more its first
// 48, "~" and the CRC-32 of the whole id in 8 lower-case hexadecimal digits.
std::string UninstallKeyName(const std::string& appId) {
  std::string name = appId;
  // An id of 60 characters becomes 48 + 1 + 8 = 57 characters, while one of 57 is used as it is.
  // The checksum covers the whole id, which tells apart long ids that share their first 48
  // characters.
  if (name.size() >= 58) name = Format("%.48s~%.8x", appId.c_str(), Crc32Of(appId.data(), appId.size()));
  return "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + name + "_ov1";
}

// Put in front of the script's value name by both GETPREVIOUSDATA and SETPREVIOUSDATA. The two
// must agree, and changing the text would make values stored earlier impossible to find.
const char kPreviousDataPrefix[] = "Orvo Setup CodeFile: ";

}  // namespace

// Most handlers follow one pattern: open the key, query only if that worked, write the script's
// variable only on success, and return the outcome as a Boolean. System error codes are not passed
// on to the script.
void AddRegistryScriptFunctions(scriptapi::TScriptImplementations& impls, THost host) {
  impls["REGVALUEEXISTS"] = [](TNativeCall& c) {
    TRegKey key = Open(RootKeyOf(c, 0), c.Str(1), KEY_QUERY_VALUE);
    c.SetResultBool(key && RegValueExists(key.Get(), c.Str(2)));
    return true;
  };
  impls["REGKEYEXISTS"] = [](TNativeCall& c) {
    // The temporary wrapper is tested and then closed at the end of the statement. A key that
    // exists but may not be opened for reading values gives False as well.
    c.SetResultBool(static_cast<bool>(Open(RootKeyOf(c, 0), c.Str(1), KEY_QUERY_VALUE)));
    return true;
  };
  impls["REGQUERYSTRINGVALUE"] = [](TNativeCall& c) {
    TRegKey key = Open(RootKeyOf(c, 0), c.Str(1), KEY_QUERY_VALUE);
    std::string s;
    bool ok = key && RegQueryStringValue(key.Get(), c.Str(2), s);
    if (ok) c.SetVarStr(3, s);
    c.SetResultBool(ok);
    return true;
  };
  impls["REGQUERYMULTISTRINGVALUE"] = [](TNativeCall& c) {
    TRegKey key = Open(RootKeyOf(c, 0), c.Str(1), KEY_QUERY_VALUE);
    std::string s;
    bool ok = key && RegQueryMultiStringValue(key.Get(), c.Str(2), s);
    // RegQueryMultiStringValue may return a zero after the last string. With "a\0b\0" one zero is
    // dropped and the script gets "a\0b", the form REGWRITEMULTISTRINGVALUE accepts back.
    if (ok) {
      // the strings with a zero byte between them (none after the last)
      if (!s.empty() && s.back() == '\0') s.pop_back();
      c.SetVarStr(3, s);
    }
    c.SetResultBool(ok);
    return true;
  };
  impls["REGQUERYDWORDVALUE"] = [](TNativeCall& c) {
    TRegKey key = Open(RootKeyOf(c, 0), c.Str(1), KEY_QUERY_VALUE);
    std::string data;
    // The length is checked separately because the registry stores whatever number of bytes was
    // written under a type, and the copy below takes exactly four.
    bool ok = key && QueryRaw(key.Get(), c.Str(2), REG_DWORD, data) && data.size() == 4;
    if (ok) {
      uint32_t v;
      memcpy(&v, data.data(), 4);
      c.SetVarInt(3, v);
    }
    c.SetResultBool(ok);
    return true;
  };
  impls["REGQUERYBINARYVALUE"] = [](TNativeCall& c) {
    TRegKey key = Open(RootKeyOf(c, 0), c.Str(1), KEY_QUERY_VALUE);
    std::string data;
    bool ok = key && QueryRaw(key.Get(), c.Str(2), REG_BINARY, data);
    if (ok) c.SetVarStr(3, data);
    c.SetResultBool(ok);
    return true;
  };
  impls["REGDELETEKEYINCLUDINGSUBKEYS"] = [](TNativeCall& c) {
    c.SetResultBool(RegDeleteKeyIncludingSubkeys(RootKeyOf(c, 0), c.Str(1)) == ERROR_SUCCESS);
    return true;
  };
  impls["REGDELETEKEYIFEMPTY"] = [](TNativeCall& c) {
    c.SetResultBool(RegDeleteKeyIfEmpty(RootKeyOf(c, 0), c.Str(1)) == ERROR_SUCCESS);
    return true;
  };
  impls["REGDELETEVALUE"] = [](TNativeCall& c) {
    // Opened and not created, so deleting a value under a missing key returns False and leaves the
    // registry as it was.
    TRegKey key = Open(RootKeyOf(c, 0), c.Str(1), KEY_SET_VALUE);
    c.SetResultBool(key && sys::RegDeleteValueA(key.Get(), c.Str(2).c_str()) == ERROR_SUCCESS);
    return true;
  };
  impls["REGGETSUBKEYNAMES"] = [](TNativeCall& c) {
    std::vector<std::string> names;
    bool ok = EnumNames(RootKeyOf(c, 0), c.Str(1), false, names);
    if (ok) c.SetVarStrArray(2, names);
    c.SetResultBool(ok);
    return true;
  };
  impls["REGGETVALUENAMES"] = [](TNativeCall& c) {
    std::vector<std::string> names;
    bool ok = EnumNames(RootKeyOf(c, 0), c.Str(1), true, names);
    if (ok) c.SetVarStrArray(2, names);
    c.SetResultBool(ok);
    return true;
  };
  impls["REGWRITESTRINGVALUE"] = [](TNativeCall& c) {
    // an existing expandable string keeps its type
    HKEY root = RootKeyOf(c, 0);
    const std::string sub = c.Str(1), name = c.Str(2);
    DWORD type = REG_SZ;
    if (TRegKey key = Open(root, sub, KEY_QUERY_VALUE)) {
      DWORD existing = 0;
      // Asks only for the type, with no buffer for the data. If the key or the value is missing
      // the type stays REG_SZ, the default for new values. The handle from the condition is closed
      // before the write opens the key again.
      if (sys::RegQueryValueExA(key.Get(), name.c_str(), nullptr, &existing, nullptr, nullptr) == ERROR_SUCCESS &&
          existing == REG_EXPAND_SZ)
        type = REG_EXPAND_SZ;
    }
    c.SetResultBool(WriteString(root, sub, name, type, c.Str(3)));
    return true;
  };
  impls["REGWRITEEXPANDSTRINGVALUE"] = [](TNativeCall& c) {
    c.SetResultBool(WriteString(RootKeyOf(c, 0), c.Str(1), c.Str(2), REG_EXPAND_SZ, c.Str(3)));
    return true;
  };
  impls["REGWRITEMULTISTRINGVALUE"] = [](TNativeCall& c) {
    std::string data = c.Str(3);
    // A list ends with two zero bytes: the one ensured here closes the last string, and the one
    // counted by WriteString closes the list. "a\0b" is stored as the five bytes "a\0b\0\0".
    if (data.empty() || data.back() != '\0') data += '\0';
    // the final terminator of the list comes from the string's own
    c.SetResultBool(WriteString(RootKeyOf(c, 0), c.Str(1), c.Str(2), REG_MULTI_SZ, data));
    return true;
  };
  impls["REGWRITEDWORDVALUE"] = [](TNativeCall& c) {
    // Takes the low 32 bits, so a script's -1 is stored as 0xFFFFFFFF.
    uint32_t v = static_cast<uint32_t>(c.Int(3));
    c.SetResultBool(Write(RootKeyOf(c, 0), c.Str(1), c.Str(2), REG_DWORD, &v, 4));
    return true;
  };
  impls["REGWRITEBINARYVALUE"] = [](TNativeCall& c) {
    const std::string data = c.Str(3);
    // The exact length is passed with no terminator added, so the bytes read back by
    // REGQUERYBINARYVALUE equal those written.
    c.SetResultBool(Write(RootKeyOf(c, 0), c.Str(1), c.Str(2), REG_BINARY, data.data(), static_cast<DWORD>(data.size())));
    return true;
  };

  impls["GETPREVIOUSDATA"] = [host](TNativeCall& c) {
    const std::string appId = host->AppId(), def = c.Str(1);
    // The caller's default remains the result when the id is empty, when neither root has the key,
    // or when the value cannot be read.
    std::string value = def;
    if (!appId.empty()) {
      const std::string sub = UninstallKeyName(appId);
      // the first root where the key opens is used even when the value is missing there
      TRegKey key = Open(HKEY_CURRENT_USER, sub, KEY_QUERY_VALUE);
      if (!key) key = Open(HKEY_LOCAL_MACHINE, sub, KEY_QUERY_VALUE);
      std::string s;
      if (key && RegQueryStringValue(key.Get(), kPreviousDataPrefix + c.Str(0), s)) value = s;
    }
    c.SetResultStr(value);
    return true;
  };
  impls["SETPREVIOUSDATA"] = [host](TNativeCall& c) {
    const std::string data = c.Str(2);
    // Empty data counts as success without a write, and this comes before the key is checked, so
    // it is True whatever key was passed.
    if (data.empty()) {
      c.SetResultBool(true);
      return true;
    }
    // Only the key the engine handed to RegisterPreviousData is written: a
    // script cannot make the engine write through a handle it chose.
    HKEY key = host->PreviousDataKey();
    HKEY given = reinterpret_cast<HKEY>(static_cast<uintptr_t>(static_cast<uint32_t>(c.Int(0))));
    const std::string name = kPreviousDataPrefix + c.Str(1);
    // The null test comes first because a host without such a key and a script passing 0 would
    // otherwise compare as equal. The handle belongs to the host and stays open here, which is why
    // it is not put into a TRegKey.
    c.SetResultBool(key && key == given &&
                    sys::RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                                        static_cast<DWORD>(data.size() + 1)) == ERROR_SUCCESS);
    return true;
  };
}

}  // namespace orvo
