/*
 * Holds the layout table of the entry kinds, the option name tables and the packing of permission
 * records. The tables are looked up by position alone, layout rows by entry kind and names by bit
 * number, so their order has to follow the enums in the header. The permission functions turn a
 * packed byte string into structures and back through the little-endian helpers, which keeps the
 * result independent of the host's byte order.
 */
#include "formats/SetupEntries.h"

#include <cstring>

namespace orvo {

// Where a kind has version data, the second offset is the first plus 10, the stored size of one
// version: components have 8 + 4 + 1 = 13, then 23. A row left out would still compile; later
// kinds would shift and the last row would be all zeros.
const std::array<TSetupEntryLayout, kSetupEntryKindCount> kSetupEntryLayouts = {{
    {"LanguageEntries", 10, 24, -1, -1},
    {"CustomMessageEntries", 2, 4, -1, -1},
    {"PermissionEntries", 1, 0, -1, -1},
    {"TypeEntries", 4, 30, 0, 10},
    {"ComponentEntries", 5, 42, 13, 23},
    {"TaskEntries", 6, 26, 5, 15},
    {"DirEntries", 7, 27, 4, 14},
    {"FileEntries", 9, 43, 0, 10},
    {"FileLocationEntries", 0, 69, -1, -1},
    {"IconEntries", 12, 32, 0, 10},
    {"IniEntries", 10, 21, 0, 10},
    {"RegistryEntries", 9, 29, 0, 10},
    {"InstallDeleteEntries", 7, 21, 0, 10},
    {"UninstallDeleteEntries", 7, 21, 0, 10},
    {"RunEntries", 12, 26, 0, 10},
    {"UninstallRunEntries", 12, 26, 0, 10},
}};

const TOptionNames<8> kSetupTypeOptionNames = {"CustomSetupType"};
const TOptionNames<8> kSetupComponentOptionNames = {"Fixed", "Restart", "DisableNoUninstallWarning",
                                                    "Exclusive", "DontInheritCheck"};
const TOptionNames<8> kSetupTaskOptionNames = {"Exclusive", "Unchecked", "Restart", "CheckedOnce",
                                               "DontInheritCheck"};
const TOptionNames<8> kSetupDirOptionNames = {"UninsNeverUninstall", "DeleteAfterInstall",
                                              "UninsAlwaysUninstall"};
// The nullptr holds the place of bit 8; without it SkipIfSourceDoesntExist would move from 9 to 8
// and each later name would be off by one.
const TOptionNames<32> kSetupFileOptionNames = {
    "ConfirmOverwrite", "UninsNeverUninstall", "RestartReplace", "DeleteAfterInstall",
    "RegisterServer", "RegisterTypeLib", "SharedFile", "CompareTimeStamp", nullptr,
    "SkipIfSourceDoesntExist", "OverwriteReadOnly", "OverwriteSameVersion", "CustomDestName",
    "OnlyIfDestFileExists", "NoRegError", "UninsRestartDelete", "OnlyIfDoesntExist", "IgnoreVersion",
    "PromptIfOlder", "DontCopy", "UninsRemoveReadOnly", "RecurseSubDirsExternal",
    "ReplaceSameVersionIfContentsDiffer", "DontVerifyChecksum", "UninsNoSharedFilePrompt",
    "CreateAllSubDirs"};
// Bits 1, 3 and 5 have no name but need their places, so that ChunkCompressed stays at index 7.
const TOptionNames<8> kSetupFileLocationFlagNames = {"VersionInfoValid", nullptr, "TimeStampInUTC", nullptr,
                                                     "CallInstructionOptimized", nullptr, "ChunkEncrypted",
                                                     "ChunkCompressed"};
const TOptionNames<8> kSetupIconOptionNames = {"UninsNeverUninstall", "CreateOnlyIfFileExists", "UseAppPaths",
                                               "FolderShortcut"};
const TOptionNames<8> kSetupIniOptionNames = {"CreateKeyIfDoesntExist", "UninsDeleteEntry",
                                              "UninsDeleteEntireSection", "UninsDeleteSectionIfEmpty",
                                              "HasValue"};
const TOptionNames<16> kSetupRegistryOptionNames = {
    "CreateValueIfDoesntExist", "UninsDeleteValue", "UninsClearValue", "UninsDeleteEntireKey",
    "UninsDeleteEntireKeyIfEmpty", "PreserveStringType", "DeleteKey", "DeleteValue", "NoError",
    "DontCreateKey"};
const TOptionNames<8> kSetupRunOptionNames = {"ShellExec", "SkipIfDoesntExist", "PostInstall", "Unchecked",
                                              "SkipIfSilent", "SkipIfNotSilent", "HideWizard"};

namespace {
uint32_t GetLE32(const uint8_t* p) {
  // Each byte is widened to unsigned before the shift, as a promoted int could be shifted into its
  // sign bit. The bytes 02 00 00 80 give 0x80000002.
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
void PutLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

std::vector<TGrantPermissionEntry> DecodePermissions(const std::string& permissions) {
  std::vector<TGrantPermissionEntry> out;
  const auto* p = reinterpret_cast<const uint8_t*>(permissions.data());
  // Looping on the number of whole records keeps p within the string: 45 bytes give n = 2 and the
  // last 5 are not read. Fewer than 20 bytes give an empty list.
  for (size_t n = permissions.size() / kGrantPermissionEntrySize; n > 0; --n, p += kGrantPermissionEntrySize) {
    TGrantPermissionEntry e;
    std::memcpy(e.IdentifierAuthority.data(), p, 6);
    e.SubAuthCount = p[6];
    e.Unused = p[7];
    // Both slots are read whatever SubAuthCount says, so encoding the result gives back the same
    // 20 bytes.
    e.SubAuthority[0] = GetLE32(p + 8);
    e.SubAuthority[1] = GetLE32(p + 12);
    e.AccessMask = GetLE32(p + 16);
    out.push_back(e);
  }
  return out;
}

std::string EncodePermissions(const std::vector<TGrantPermissionEntry>& entries) {
  std::string out;
  for (const auto& e : entries) {
    // Needs no initialiser, since the writes below fill it: 6 + 1 + 1 + 4 + 4 + 4 = 20 bytes.
    uint8_t rec[kGrantPermissionEntrySize];
    std::memcpy(rec, e.IdentifierAuthority.data(), 6);
    rec[6] = e.SubAuthCount;
    rec[7] = e.Unused;
    PutLE32(rec + 8, e.SubAuthority[0]);
    PutLE32(rec + 12, e.SubAuthority[1]);
    PutLE32(rec + 16, e.AccessMask);
    out.append(reinterpret_cast<const char*>(rec), sizeof rec);
  }
  return out;
}

}  // namespace orvo
