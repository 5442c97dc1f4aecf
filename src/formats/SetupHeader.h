// The setup header: the first record of the setup data (40 strings, then a
// 181-byte fixed part). Offsets below are within the fixed part.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "base/LeadBytes.h"
#include "formats/OptionSet.h"
#include "formats/SetupVersionData.h"

namespace orvo {

// The setup data stream begins with this text, zero-padded to 64 bytes.
inline constexpr char kSetupDataID[] = "Orvo Setup Setup Data (5.0.4vxq)";
// The text has 32 characters, so half of the field is padding. A longer text must still fit, since
// WriteSetupDataID copies it into a buffer of this size.
constexpr uint32_t kSetupDataIDSize = 64;

// Equals the number of string members in TSetupHeader, index 0 to 39, including the unused ones.
constexpr uint32_t kSetupHeaderStrings = 40;
// The packed sum of the fixed fields: 2 flags, 32 lead bytes, 64 for the counts, 20 for the
// versions, 12 for the colours, 24 for hash and salt, 8 + 4, six one-byte enums, 6 option bytes
// and 3 single bytes make 181.
constexpr uint32_t kSetupHeaderFixedSize = 181;

// Bit numbers of TSetupHeader::Options.
enum class TSetupHeaderOption : unsigned {
  // Unused bits keep their numbers, because renumbering the later options would change the meaning
  // of stored headers.
  Unused0 = 0,
  Uninstallable = 1,                // write the uninstaller, its log and messages
  CreateAppDir = 2,                 // there is an application directory (else the Windows directory)
  DisableDirPage = 3,
  DisableProgramGroupPage = 4,
  AllowNoIcons = 5,                 // offer the "create no icons" check box
  AlwaysRestart = 6,
  AlwaysUsePersonalGroup = 7,       // the group is in the current user's Start Menu
  WindowVisible = 8,                // background window shown
  WindowShowCaption = 9,
  WindowResizable = 10,
  WindowStartMaximized = 11,
  EnableDirDoesntExistWarning = 12,
  Password = 13,                    // protected by PasswordHash
  AllowRootDirectory = 14,
  DisableFinishedPage = 15,
  ChangesAssociations = 16,
  CreateUninstallRegKey = 17,
  UsePreviousAppDir = 18,
  BackColorHorizontal = 19,
  UsePreviousGroup = 20,
  UpdateUninstallLogAppName = 21,
  UsePreviousSetupType = 22,
  DisableReadyMemo = 23,
  AlwaysShowComponentsList = 24,
  FlatComponentsList = 25,
  Unused26 = 26,
  UsePreviousTasks = 27,
  DisableReadyPage = 28,
  AlwaysShowDirOnReadyPage = 29,
  AlwaysShowGroupOnReadyPage = 30,
  AllowUNCPath = 31,
  UserInfoPage = 32,
  UsePreviousUserInfo = 33,
  UninstallRestartComputer = 34,
  RestartIfNeededByRun = 35,
  Unused36 = 36,
  AllowCancelDuringInstall = 37,
  WizardImageStretch = 38,
  AppendDefaultDirName = 39,
  AppendDefaultGroupName = 40,
  // Setting this bit changes the shape of the stream: WriteSetupBlock1 then appends one more blob
  // at the end of block 1.
  EncryptionUsed = 41,              // file data encrypted; the encryption library blob is present
  ChangesEnvironment = 42,
};
using TSetupHeaderOptions = TOptionSet<48, TSetupHeaderOption>;
// Null for the three unused bits and for 43 to 47, so a lookup has to allow for a missing name.
extern const TOptionNames<48> kSetupHeaderOptionNames;

// This and the five enums below have uint8_t as their underlying type, since each takes one byte
// of the fixed part, at offsets 166 to 171. Their numbers are part of the stored form.
enum TSetupUninstallLogMode : uint8_t { lmAppend = 0, lmNew = 1, lmOverwrite = 2 };
enum TSetupDirExistsWarning : uint8_t { ddAuto = 0, ddNo = 1, ddYes = 2 };
enum TSetupPrivileges : uint8_t { prNone = 0, prPowerUser = 1, prAdmin = 2 };
enum TSetupShowLanguageDialog : uint8_t { slYes = 0, slNo = 1, slAuto = 2 };
enum TSetupLanguageDetectionMethod : uint8_t { ldUILanguage = 0, ldLocale = 1, ldNone = 2 };
// cmZip and cmBzip make WriteSetupBlock1 add the decompression library blob; cmStored and cmLZMA
// do not.
enum TSetupCompressionMethod : uint8_t { cmStored = 0, cmZip = 1, cmBzip = 2, cmLZMA = 3 };

// Member order mirrors the stream, but the struct cannot be copied to it as raw memory: the
// strings own separate storage and the compiler may pad the fixed fields.
struct TSetupHeader {
  // Strings, in stream order (index in the comment).
  std::string AppName;                   // 0
  std::string AppVerName;                // 1
  std::string AppId;                     // 2
  std::string AppNotice;                 // 3
  std::string AppPublisher;              // 4
  std::string AppPublisherURL;           // 5
  std::string AppSupportURL;             // 6
  std::string AppUpdatesURL;             // 7
  std::string AppVersion;                // 8
  std::string DefaultDirName;            // 9
  std::string DefaultGroupName;          // 10
  // Holds index 11 so that LicenseText stays at 12; dropping any unused string would shift every
  // string after it.
  std::string UnusedString11;            // 11, kept as stored
  std::string LicenseText;               // 12
  std::string InfoBeforeText;            // 13
  std::string InfoAfterText;             // 14
  std::string UninstallFilesDir;         // 15
  std::string UninstallDisplayName;      // 16
  std::string UninstallDisplayIcon;      // 17
  std::string AppMutex;                  // 18
  std::string DefaultUserInfoName;       // 19
  std::string DefaultUserInfoOrg;        // 20
  std::string UnusedString21;            // 21
  // May contain zero bytes, so work with data() and size() rather than treating it as C text.
  std::string CompiledCodeText;          // 22, compiled script code (binary)
  std::string AppReadmeFile;             // 23
  std::string AppContact;                // 24
  std::string AppComments;               // 25
  std::string AppModifyPath;             // 26
  std::string UnusedString27;            // 27
  std::string ExternalDataFile;          // 28
  std::string UnusedString29;            // 29
  std::string UnusedString30;            // 30
  std::string UnusedString31;            // 31
  std::string UnusedString32;            // 32
  std::string ToolbarInstallerURLNT;     // 33
  std::string ToolbarInstallerURL9x;     // 34
  std::string ToolbarDownloadLanguages;  // 35
  std::string ToolbarPackagedLanguages;  // 36
  std::string ToolbarTermsURL;           // 37
  std::string ToolbarPrivacyURL;         // 38
  std::string ToolbarOfferImage;         // 39

  // Fixed part.
  bool ToolbarOfferEnabled = false;      // 0
  bool NeverRestart = false;             // 1
  TLeadByteSet LeadBytes;                // 2, 32 bytes
  // The count of kind k lies at 34 + 4 * k; registry entries, kind 11, are at 78. When saving,
  // WriteSetupBlock1 replaces these values in its own copy with the real list sizes, so they need
  // not be kept up to date for that.
  int32_t NumLanguageEntries = 0;        // 34: sixteen counts in kind order
  int32_t NumCustomMessageEntries = 0;   // 38
  int32_t NumPermissionEntries = 0;      // 42
  int32_t NumTypeEntries = 0;            // 46
  int32_t NumComponentEntries = 0;       // 50
  int32_t NumTaskEntries = 0;            // 54
  int32_t NumDirEntries = 0;             // 58
  int32_t NumFileEntries = 0;            // 62
  // The entries counted here are in block 2, so reading that block depends on the header from
  // block 1.
  int32_t NumFileLocationEntries = 0;    // 66
  int32_t NumIconEntries = 0;            // 70
  int32_t NumIniEntries = 0;             // 74
  int32_t NumRegistryEntries = 0;        // 78
  int32_t NumInstallDeleteEntries = 0;   // 82
  int32_t NumUninstallDeleteEntries = 0; // 86
  int32_t NumRunEntries = 0;             // 90
  int32_t NumUninstallRunEntries = 0;    // 94
  // Ten stored bytes for each of the two versions lead from 98 to 118.
  TSetupVersionData MinVersion;          // 98
  TSetupVersionData OnlyBelowVersion;    // 108
  uint32_t BackColor = 0;                // 118
  uint32_t BackColor2 = 0;               // 122
  uint32_t WizardImageBackColor = 0;     // 126
  // Goes with the Password option; the array is zeroed by default and stored whether or not the
  // option is set.
  std::array<uint8_t, 16> PasswordHash{};  // 130
  std::array<uint8_t, 8> PasswordSalt{};   // 146
  // A 64-bit field at 154, which is not a multiple of 8, so it has to be read from the packed form
  // bytewise or by copying.
  int64_t ExtraDiskSpaceRequired = 0;    // 154
  int32_t SliceCountPerDisk = 0;         // 162
  TSetupUninstallLogMode UninstallLogMode = lmAppend;                    // 166
  TSetupDirExistsWarning DirExistsWarning = ddAuto;                      // 167
  TSetupPrivileges PrivilegesRequired = prNone;                          // 168
  TSetupShowLanguageDialog ShowLanguageDialog = slYes;                   // 169
  TSetupLanguageDetectionMethod LanguageDetectionMethod = ldUILanguage;  // 170
  TSetupCompressionMethod CompressionMethod = cmStored;                  // 171
  // 48 bits take 6 bytes, 172 to 177, although only bits up to 42 have a meaning here.
  TSetupHeaderOptions Options;           // 172, 6 bytes
  // Also keeps the two flags after it at 179 and 180.
  uint8_t UnusedByte178 = 0;             // 178, kept as stored
  bool LanguageOnWelcomePage = false;    // 179
  // The last byte of the fixed part; its offset plus one is kSetupHeaderFixedSize.
  bool LicenseCheckBox = false;          // 180

  // The count of entry kind 0..15 (kind order above).
  int32_t& EntryCount(unsigned kind);
  // Returns a copy, so counts of a const header can be read but not changed. Both overloads throw
  // when the kind is 16 or more.
  int32_t EntryCount(unsigned kind) const;
};

}  // namespace orvo
