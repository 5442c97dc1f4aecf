// Registry entries: keys created or deleted, values written in their types
// ("{olddata}" inserting the value's previous contents, "{break}" the zero
// separator of multi-strings), each with the uninstall records it asks for.
#include <windows.h>

#include "base/Exception.h"
#include "base/LeadBytes.h"
#include "base/StrFormat.h"
#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "install/AbortRetryIgnore.h"
#include "install/EntryProtocol.h"
#include "install/InstallStatus.h"
#include "install/InstallSteps.h"
#include "install/PermissionSet.h"
#include "install/RegistryError.h"
#include "install/RootKeyName.h"
#include "setup/ExpandConst.h"
#include "setup/Logging.h"
#include "setup/SetupSession.h"
#include "win/HandleTypes.h"
#include "win/RegistryFunc.h"
#include "win/Syscall.h"

namespace orvo {

namespace {

using O = TSetupRegistryOption;

constexpr char kOldData[] = "{olddata}";

// Expands `data`, inserting `oldData` for every "{olddata}" after the rest is
// expanded: the previous contents come from the registry and are never taken
// for constants themselves.
std::string ExpandWithOldData(const std::string& data, const std::string& oldData, const TCustomConsts& consts) {
  const TLeadByteSet& lead = SetupData.Header.LeadBytes;
  // `piece` collects text still to be expanded, `result` what is finished. For "{olddata};{app}"
  // the old contents go straight to `result`, and ";{app}" is expanded at the end.
  std::string result, piece;
  for (size_t i = 0; i < data.size();) {
    // The escaped brace is taken as a pair, so "{{olddata}" stays literal text instead of matching
    // at its second brace.
    if (data.compare(i, 2, "{{") == 0) {
      piece += "{{";
      i += 2;
    } else if (data.compare(i, sizeof(kOldData) - 1, kOldData) == 0) {
      result += ExpandConstEx(piece, consts) + oldData;
      piece.clear();
      i += sizeof(kOldData) - 1;
    } else {
      // Moves a double-byte character as a whole, since its second byte may have the same value as
      // "{".
      const size_t n = CharLengthAt(data, i, lead);
      piece.append(data, i, n);
      i += n;
    }
  }
  return result + ExpandConstEx(piece, consts);
}

// A 32-bit number from decimal text (an optional sign and digits).
DWORD DecimalToDWord(const std::string& s) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  int64_t v = 0;
  // Empty text or a sign alone is not a number.
  bool ok = i < s.size();
  for (; ok && i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') ok = false;
    else v = v * 10 + (s[i] - '0');
    // Checked after each digit, so v stays far below the 64-bit limit however long the text is.
    if (v > 0xFFFFFFFFLL) ok = false;
  }
  if (negative) v = -v;
  // The range covers signed and unsigned 32-bit values: "-1" and "4294967295" both give
  // 0xFFFFFFFF, while "-2147483649" and "4294967296" raise.
  if (!ok || v < -2147483648LL) throw Exception(Format("'%s' is not a valid integer value", s.c_str()));
  return static_cast<DWORD>(static_cast<uint32_t>(v));
}

// An empty subkey, or one of backslashes only, means the root key itself. Callers test this before
// deleting a key or recording its removal, which would otherwise be aimed at the whole root.
bool MeaningfulSubkey(const std::string& subkey) {
  return !subkey.empty() && subkey.find_first_not_of('\\') != std::string::npos;
}

void ApplyKeyPermissions(const TSetupRegistryEntry& e, HKEY root, const std::string& subkey) {
  // An index outside the list, such as a negative one, means the entry has no permissions to set.
  if (e.PermissionsEntry < 0 || static_cast<size_t>(e.PermissionsEntry) >= SetupData.PermissionEntries.size()) return;
  LogFmt("Setting permissions on registry key: %s\\%s", RootKeyName(root), subkey);
  // A failed grant is only logged and does not stop the entry.
  if (!GrantPermissionSet(root, subkey, SetupData.PermissionEntries[e.PermissionsEntry].Permissions))
    Log("Failed to set permissions on registry key.");
}

void WriteValue(const TSetupRegistryEntry& e, HKEY root, const std::string& subkey, HKEY key,
                const std::string& valueName) {
  const bool noError = e.Options.Has(O::NoError);
  // Every write goes through here, so the NoError option silences a failed write for all types
  // alike. Bad number text still raises, since DecimalToDWord runs before it.
  auto set = [&](DWORD type, const void* data, size_t size) {
    const LONG r = sys::RegSetValueExA(key, valueName.c_str(), 0, type, static_cast<const BYTE*>(data),
                                       static_cast<DWORD>(size));
    if (r != ERROR_SUCCESS && !noError) RaiseRegistryError(TRegErrorFunc::SetValue, root, subkey, r);
  };
  switch (e.Typ) {
    case rtString:
    case rtExpandString:
    case rtMultiString: {
      DWORD type = e.Typ == rtString ? REG_SZ : e.Typ == rtExpandString ? REG_EXPAND_SZ : REG_MULTI_SZ;
      std::string oldData;
      // The old value is read only if the data mentions it, and as a multi-string when the entry
      // is one, so its inner zeros are kept.
      if (e.ValueData.find(kOldData) != std::string::npos) {
        if (e.Typ == rtMultiString) RegQueryMultiStringValue(key, valueName, oldData);
        else RegQueryStringValue(key, valueName, oldData);
      }
      // An existing value keeps its string type: if it is REG_EXPAND_SZ, an rtString entry is
      // written as REG_EXPAND_SZ too. Other existing types do not count.
      if (e.Typ != rtMultiString && e.Options.Has(O::PreserveStringType)) {
        DWORD existing = 0;
        if (sys::RegQueryValueExA(key, valueName.c_str(), nullptr, &existing, nullptr, nullptr) == ERROR_SUCCESS &&
            (existing == REG_SZ || existing == REG_EXPAND_SZ))
          type = existing;
      }
      TCustomConsts consts;
      if (e.Typ == rtMultiString) consts.push_back({"break", std::string(1, '\0')});
      std::string data = ExpandWithOldData(e.ValueData, oldData, consts);
      // Each string needs its own zero and the list one more, which the size + 1 below takes from
      // c_str(). "a{break}b" is stored as a, 0, b, 0, 0, five bytes. Data that already ends in a
      // zero gets no second one, and empty data is stored as a single zero.
      if (e.Typ == rtMultiString && !data.empty() && data.back() != '\0') data += '\0';
      set(type, data.c_str(), data.size() + 1);
      break;
    }
    case rtDWord: {
      const DWORD v = DecimalToDWord(ExpandConst(e.ValueData));
      set(REG_DWORD, &v, sizeof(v));
      break;
    }
    // Binary data is written byte for byte, without expanding constants.
    case rtBinary: set(REG_BINARY, e.ValueData.data(), e.ValueData.size()); break;
    default: break;
  }
}

void InstallRegistryEntry(const TSetupRegistryEntry& e, HKEY root, const std::string& subkey,
                          const std::string& valueName) {
  const bool meaningful = MeaningfulSubkey(subkey);
  // Comes first, so an entry that also has a value starts again with a fresh key.
  if (e.Options.Has(O::DeleteKey) && meaningful) RegDeleteKeyIncludingSubkeys(root, subkey);
  if (e.Options.Has(O::DeleteKey) && e.Typ == rtNone) return;
  // Only opens the key, so deleting a value never creates one. Failures are ignored, as the value
  // or key may not exist.
  if (e.Options.Has(O::DeleteValue) && e.Typ == rtNone) {
    TRegKey key;
    if (sys::RegOpenKeyExA(root, subkey.c_str(), 0, KEY_SET_VALUE, key.Put()) == ERROR_SUCCESS)
      sys::RegDeleteValueA(key.Get(), valueName.c_str());
    return;
  }
  // Done before the key is opened, so rights granted here already count for the open below. For a
  // key that does not exist yet this fails and is logged, and the grant is repeated once the key
  // has been created.
  ApplyKeyPermissions(e, root, subkey);
  TRegKey key;
  const bool noError = e.Options.Has(O::NoError);
  if (e.Options.Has(O::DontCreateKey)) {
    // Without a value to write, such an entry does no more than set permissions.
    if (e.Typ == rtNone) return;
    const LONG r = sys::RegOpenKeyExA(root, subkey.c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE, key.Put());
    // A missing key is the case DontCreateKey provides for, so it is no error even without
    // NoError.
    if (r == ERROR_FILE_NOT_FOUND) return;
    if (r != ERROR_SUCCESS) {
      if (!noError) RaiseRegistryError(TRegErrorFunc::OpenKey, root, subkey, r);
      return;
    }
  } else {
    DWORD disposition = 0;
    const LONG r = sys::RegCreateKeyExA(root, subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, key.Put(), &disposition);
    if (r != ERROR_SUCCESS) {
      if (!noError) RaiseRegistryError(TRegErrorFunc::CreateKey, root, subkey, r);
      return;
    }
    // An existing key got its permissions above; only a new one still needs them.
    if (disposition == REG_CREATED_NEW_KEY) ApplyKeyPermissions(e, root, subkey);
  }
  // Deleting before the write means that CreateValueIfDoesntExist finds no value and lets the
  // write go ahead, and PreserveStringType no longer sees the former type.
  if (e.Options.Has(O::DeleteValue)) sys::RegDeleteValueA(key.Get(), valueName.c_str());
  if (e.Typ != rtNone && !(e.Options.Has(O::CreateValueIfDoesntExist) && RegValueExists(key.Get(), valueName)))
    WriteValue(e, root, subkey, key.Get(), valueName);
}

}  // namespace

void ProcessRegistryEntries(TInstallRun& run) {
  for (const auto& e : SetupData.RegistryEntries) {
    // A skipped entry runs neither of its events and leaves no uninstall record.
    if (!ShouldInstallEntry(EntryConditionsOf(e))) continue;
    // The index comes from the element's address, so `e` must remain a reference into the vector,
    // not a copy.
    NotifyDebuggerOfEntry(seRegistry, static_cast<size_t>(&e - SetupData.RegistryEntries.data()));
    RunEntryInstallEvent(e.BeforeInstall);
    const HKEY root = reinterpret_cast<HKEY>(static_cast<uintptr_t>(e.RootKey));
    // Expanded once, so the uninstall records and every retry use the same names.
    const std::string subkey = ExpandConst(e.Subkey);
    const std::string valueName = ExpandConst(e.ValueName);
    // The uninstall records keep the root key as a signed number: 0x80000002, HKEY_LOCAL_MACHINE,
    // is stored as -2147483646.
    const int32_t extra = static_cast<int32_t>(e.RootKey);
    const bool meaningful = MeaningfulSubkey(subkey);
    // Recorded before the writes, so a failure part-way still takes back
    // whatever was written.
    if (e.Options.Has(O::UninsDeleteEntireKey) && meaningful) run.UninstLog.Add(utRegRemoveKeyTree, {subkey}, extra);
    if (e.Options.Has(O::UninsDeleteEntireKeyIfEmpty) && meaningful)
      run.UninstLog.Add(utRegRemoveKeyIfEmpty, {subkey}, extra);
    // The value records need no check of the subkey, because a value may lie directly under the
    // root.
    if (e.Options.Has(O::UninsDeleteValue)) run.UninstLog.Add(utRegRemoveValue, {subkey, valueName}, extra);
    if (e.Options.Has(O::UninsClearValue)) run.UninstLog.Add(utRegEmptyValue, {subkey, valueName}, extra);
    for (;;) {
      try {
        // A retry repeats the whole entry, including the deletion of its key, but adds no second
        // set of uninstall records.
        InstallRegistryEntry(e, root, subkey, valueName);
        break;
      } catch (const EAbort&) {
        throw;
      } catch (const Exception& ex) {
        // True leaves the entry as it is and goes on, false tries again. An ignored entry still
        // runs its AfterInstall event.
        if (AskAbortRetryIgnore(ex.Message(), FmtSetupMessage(msgEntryRetryIgnoreAbort, {}))) break;
      }
    }
    RunEntryInstallEvent(e.AfterInstall);
  }
  // Added once for the whole step, however many entries there are.
  AddInstallProgress(kInstallProgressEntryWeight);
}

}  // namespace orvo
