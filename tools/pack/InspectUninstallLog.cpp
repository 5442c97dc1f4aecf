/*
 * Recognizes an uninstall log by the identifier at its start and describes it as one JSON object.
 * The header is parsed here for its own fields, then the log class loads the records from the same
 * stream, and each record is rendered with its extra data read according to its type. Flag bits,
 * root keys and record types that have no name appear in hex rather than being dropped. A
 * registration object at the end hands the detect and inspect functions to the inspector during
 * static initialization.
 */
#include <cstdio>
#include <cstring>

#include "InspectFormats.h"
#include "PackInspector.h"
#include "base/StrFormat.h"
#include "formats/UninstallLog.h"

namespace orvo::pack {
namespace {

class TInspectedLog : public TUninstallLog {
public:
  // Errors passed to this hook are dropped, while those Load throws still reach
  // InspectUninstallLog.
  void ReportError(std::exception_ptr) override {}
};

struct TFlagName { uint32_t bit; const char* name; };

// Named bits come first, in the order of `names`, then the unnamed ones from low to high. With
// names for bits 1 and 2, the value 0x12 gives the name of 2 and then "0x10"; zero gives an empty
// array.
TJson FlagList(uint32_t value, std::initializer_list<TFlagName> names) {
  TJson list = TJson::array();
  uint32_t known = 0;
  for (const auto& n : names) {
    known |= n.bit;
    if (value & n.bit) list.push_back(n.name);
  }
  // The loop ends when the shift moves the single bit out of the unsigned 32-bit value and leaves
  // 0.
  for (uint32_t bit = 1; bit; bit <<= 1)
    if ((value & bit) && !(known & bit)) list.push_back(Format("0x%X", bit));
  return list;
}

const char* RootKeyName(uint32_t key) {
  switch (key) {
    case 0x80000000u: return "HKEY_CLASSES_ROOT";
    case 0x80000001u: return "HKEY_CURRENT_USER";
    case 0x80000002u: return "HKEY_LOCAL_MACHINE";
    case 0x80000003u: return "HKEY_USERS";
    case 0x80000005u: return "HKEY_CURRENT_CONFIG";
    default: return nullptr;
  }
}

// A raw 16-byte system time structure as "YYYY-MM-DD hh:mm:ss.mmm".
TJson SystemTimeJson(const std::string& s) {
  // A string of another length cannot be this structure, so it is shown as plain bytes; the check
  // also keeps the indexes below, up to 15, in range.
  if (s.size() != 16) return ByteStringJson(s);
  // Words are little-endian: the bytes E8 07 give 0x07E8, or 2024. The uint8_t casts keep a char
  // above 0x7F from being sign-extended into the high byte.
  auto w = [&](int i) { return unsigned(uint8_t(s[2 * i]) | uint8_t(s[2 * i + 1]) << 8); };
  // Word 2 is the day of the week, which the text leaves out.
  return Format("%04u-%02u-%02u %02u:%02u:%02u.%03u", w(0), w(1), w(3), w(4), w(5), w(6), w(7));
}

TJson ExtraJson(const TUninstallRec& r) {
  // Unsigned 32 bits let root keys, whose top bit is set, match the constants in RootKeyName, and
  // make the version shifts below bring in zeros.
  uint32_t x = static_cast<uint32_t>(r.ExtraData);
  switch (r.Type) {
    case utRunProgram:
      return FlagList(x, {{utRun_NoWait, "NoWait"}, {utRun_WaitUntilIdle, "WaitUntilIdle"},
                          {utRun_ShellExec, "ShellExec"}, {utRun_RunMinimized, "RunMinimized"},
                          {utRun_RunMaximized, "RunMaximized"}, {utRun_SkipIfDoesntExist, "SkipIfDoesntExist"},
                          {utRun_RunHidden, "RunHidden"}, {utRun_ShellExecRespectWaitFlags, "ShellExecRespectWaitFlags"}});
    case utDeletePath:
    case utUserDefined:
      return FlagList(x, {{utDeletePath_UninsOnly, "UninsOnly"}, {utDeletePath_IsDir, "IsDir"},
                          {utDeletePath_DeleteFiles, "DeleteFiles"}, {utDeletePath_DeleteSubdirsAlso, "DeleteSubdirsAlso"},
                          {utDeletePath_CallChangeNotify, "CallChangeNotify"}});
    case utRemoveFile:
      return FlagList(x, {{utRemoveFile_ExistedBeforeInstall, "ExistedBeforeInstall"}, {utRemoveFile_Extra, "Extra"},
                          {utRemoveFile_IsFont, "IsFont"}, {utRemoveFile_SharedFile, "SharedFile"},
                          {utRemoveFile_RegisteredServer, "RegisteredServer"},
                          {utRemoveFile_CallChangeNotify, "CallChangeNotify"},
                          {utRemoveFile_RegisteredTypeLib, "RegisteredTypeLib"},
                          {utRemoveFile_RestartDelete, "RestartDelete"}, {utRemoveFile_RemoveReadOnly, "RemoveReadOnly"},
                          {utRemoveFile_NoSharedFilePrompt, "NoSharedFilePrompt"}});
    case utIniRemoveSection:
      return FlagList(x, {{utIniRemoveSection_OnlyIfEmpty, "OnlyIfEmpty"}});
    case utRegRemoveKeyTree:
    case utRegEmptyValue:
    case utRegRemoveKeyIfEmpty:
    case utRegRemoveValue:
      if (const char* root = RootKeyName(x)) return root;
      return Format("0x%08X", x);
    case utCompiledCode:
      return Format("%u.%u.%u.%u", x >> 24, (x >> 16) & 0xFF, (x >> 8) & 0xFF, x & 0xFF);
    default:
      // Null tells RecordJson to leave out "Extra"; the plain number is still there as
      // "ExtraData".
      return nullptr;
  }
}

TJson RecordJson(const TUninstallRec& r) {
  TJson j = TJson::object();
  const char* name = UninstallRecTypName(r.Type);
  j["Type"] = name ? TJson(name) : TJson(Format("0x%02X", r.Type));
  j["TypeCode"] = r.Type;
  j["ExtraData"] = r.ExtraData;
  TJson extra = ExtraJson(r);
  if (!extra.is_null()) j["Extra"] = extra;
  std::vector<std::string> strings = UnpackAllUninstallStrings(r.Data);
  TJson list = TJson::array();
  for (size_t i = 0; i < strings.size(); ++i) {
    // These two positions hold a raw system time instead of text, so they are formatted as dates.
    bool time = (r.Type == utInstallBegin && i == 3) || (r.Type == utInstallEnd && i == 0);
    list.push_back(time ? SystemTimeJson(strings[i]) : ByteStringJson(strings[i]));
  }
  j["Strings"] = list;
  return j;
}

}  // namespace

bool DetectUninstallLog(TByteStream& file) {
  char id[sizeof(kUninstallLogId) - 1];
  file.Seek(0);
  // A file shorter than the identifier fails the length test, so memcmp never sees unread bytes.
  return file.Read(id, sizeof(id)) == sizeof(id) && std::memcmp(id, kUninstallLogId, sizeof(id)) == 0;
}

TJson InspectUninstallLog(TByteStream& file) {
  uint8_t header[kUninstallLogHeaderSize];
  file.Seek(0);
  if (file.Read(header, sizeof(header)) != sizeof(header)) throw Exception("the uninstall log's header is cut short");
  bool valid = false;
  TUninstallLogHeader h = ParseUninstallLogHeader(header, &valid);
  TInspectedLog log;
  try {
    log.Load(file, "the uninstall log");
  } catch (const EUninstallLogError& e) {
    // orvo-pack has no messages loaded, so name the fault itself.
    throw Exception(e.MessageId() == 180 ? Format("the uninstall log's version %d is newer than %d", h.Version,
                                                  kUninstallLogVersion)
                                         : std::string("the uninstall log is corrupted"));
  }
  TJson j = TJson::object();
  j["kind"] = "uninstall-log";
  j["ID"] = kUninstallLogId;
  j["AppId"] = ByteStringJson(h.AppId);
  j["AppName"] = ByteStringJson(h.AppName);
  j["Version"] = h.Version;
  j["RecordCount"] = h.RecordCount;
  j["EndOffset"] = h.EndOffset;
  j["Flags"] = h.Flags;
  j["FlagNames"] = FlagList(h.Flags, {{ufAdminInstalled, "AdminInstalled"}, {ufNoBlockCRCs, "NoBlockCRCs"},
                                      {ufModernLog, "ModernLog"}, {ufAlwaysRestart, "AlwaysRestart"},
                                      {ufChangesEnvironment, "ChangesEnvironment"}});
  j["CRC"] = h.CRC;
  j["CRCUnchecked"] = h.CRC == kUninstallLogUncheckedCRC;
  TJson records = TJson::array();
  for (const auto& r : log.Records()) records.push_back(RecordJson(r));
  j["Records"] = records;
  return j;
}

const TPackInspectorRegistration kUninstallLogInspector({"uninstall-log", DetectUninstallLog, InspectUninstallLog});

}  // namespace orvo::pack
