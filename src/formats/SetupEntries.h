// The sixteen entry kinds of the setup data. Each record is its strings (in the
// order of the members below) followed by a packed fixed part; the comment of
// each fixed field gives its offset within that part.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/OptionSet.h"
#include "formats/SetupVersionData.h"

namespace orvo {

// The values are positions, not just labels: they index kSetupEntryLayouts and the header's count
// fields, and select the record type in TSetupEntryType. Renumbering one means changing all three
// together. For example seIcon = 9 picks the row with 12 strings and 32 fixed bytes. The enum is
// unscoped so that a kind converts to an array index without a cast.
enum TSetupEntryKind : unsigned {
  seLanguage = 0, seCustomMessage = 1, sePermission = 2, seType = 3, seComponent = 4, seTask = 5,
  seDir = 6, seFile = 7, seFileLocation = 8, seIcon = 9, seIni = 10, seRegistry = 11,
  seInstallDelete = 12, seUninstallDelete = 13, seRun = 14, seUninstallRun = 15,
};
// Has to equal the last kind plus one, 15 + 1; it sizes the layout table and bounds the loop that
// fills the header's counts.
constexpr unsigned kSetupEntryKindCount = 16;

// The stored layout of one kind: string count, fixed-part size and where its
// version data lies in the fixed part (-1: the kind has none).
struct TSetupEntryLayout {
  const char* Name;         // the list's name in inspection and project files
  // The number of std::string members of the record, which all come before its fixed fields.
  uint32_t NumStrings;
  // The packed size, not sizeof of the struct, which also holds the strings and any alignment
  // padding. A type entry has 10 + 10 + 1 + 1 + 8 = 30.
  uint32_t FixedSize;
  // Test for -1 before using it, because 0 is a real offset: file entries start their fixed part
  // with the version data.
  int MinVersionOffset;
  int OnlyBelowVersionOffset;
};
// Indexed by TSetupEntryKind. WriteEntries takes the string count and fixed size from here, so a
// member added to a record needs its row changed too.
extern const std::array<TSetupEntryLayout, kSetupEntryKindCount> kSetupEntryLayouts;

// ---- kind 0: language (10 strings, 24 bytes)
struct TSetupLanguageEntry {
  std::string Name;             // internal name, matched case-insensitively
  // The string holds raw bytes, two for each UTF-16 code unit, so size() is twice the number of
  // units and zero bytes occur inside Latin text. A 7-letter Latin name takes 14 bytes; c_str()
  // style handling would stop after the first letter.
  std::string LanguageName;     // display name, UTF-16LE bytes
  std::string DialogFontName;
  std::string TitleFontName;
  std::string WelcomeFontName;
  std::string NoticeFontName;
  std::string Data;             // the language's messages block
  std::string LicenseText;      // empty: the header's text
  std::string InfoBeforeText;
  std::string InfoAfterText;
  // Six 4-byte fields start here and make up the whole fixed part, 6 * 4 = 24 bytes.
  uint32_t LanguageID = 0;        // 0
  uint32_t LanguageCodePage = 0;  // 4; 0 = any
  int32_t DialogFontSize = 0;     // 8
  int32_t TitleFontSize = 0;      // 12
  int32_t WelcomeFontSize = 0;    // 16
  int32_t NoticeFontSize = 0;     // 20
};

// ---- kind 1: custom message (2 strings, 4 bytes)
struct TSetupCustomMessageEntry {
  std::string Name;
  std::string Value;           // UTF-8, may hold %1..%9
  // The default makes a newly built message apply to every language until an index is set.
  int32_t LangIndex = -1;      // 0; -1 = all languages
};

// ---- kind 2: permission (1 string, no fixed part)
struct TSetupPermissionEntry {
  // This is the record's only content, as the kind has a fixed size of 0. The length is the number
  // of grants times 20, so two grants take 40 bytes. DecodePermissions and EncodePermissions
  // convert it.
  std::string Permissions;     // packed 20-byte TGrantPermissionEntry records
};

// One record of TSetupPermissionEntry::Permissions.
struct TGrantPermissionEntry {
  // Kept as six separate bytes and copied in order, with no byte swapping, unlike the 32-bit
  // fields below.
  std::array<uint8_t, 6> IdentifierAuthority{};  // 0
  // Tells how many SubAuthority slots count. Both slots are stored in any case, which keeps the
  // record at a constant 20 bytes.
  uint8_t SubAuthCount = 0;                       // 6 (0..2)
  // Carried through decoding and encoding unchanged, so that a string made of whole records
  // survives the round trip byte for byte.
  uint8_t Unused = 0;                             // 7
  std::array<uint32_t, 2> SubAuthority{};         // 8, 12
  uint32_t AccessMask = 0;                        // 16
};
// The sum of the field widths, 6 + 1 + 1 + 8 + 4. It is both the divisor when decoding and the
// buffer size when encoding, so it has to change together with the fields.
constexpr uint32_t kGrantPermissionEntrySize = 20;
// The records of a permission string; a trailing partial record is ignored.
std::vector<TGrantPermissionEntry> DecodePermissions(const std::string& permissions);
// Gives exactly 20 bytes for each entry, in list order, and an empty string for an empty list.
std::string EncodePermissions(const std::vector<TGrantPermissionEntry>& entries);

// ---- kind 3: type (4 strings, 30 bytes)
enum class TSetupTypeOption : unsigned { CustomSetupType = 0 };
// Names are found by bit number, so the table has to keep the order of the enum above; the same
// holds for the other option name tables below.
extern const TOptionNames<8> kSetupTypeOptionNames;
// The underlying type is uint8_t because the value takes one byte of the record, at offset 21. The
// numbers are stored, so existing ones must keep their meaning.
enum TSetupTypeType : uint8_t { ttUser = 0, ttDefaultFull = 1, ttDefaultCompact = 2, ttDefaultCustom = 3 };
struct TSetupTypeEntry {
  std::string Name;
  std::string Description;
  std::string Languages;
  std::string Check;
  // Each version takes 10 bytes in the stored form, so the two together push the next field to
  // offset 20.
  TSetupVersionData MinVersion;        // 0
  TSetupVersionData OnlyBelowVersion;  // 10
  TOptionSet<8, TSetupTypeOption> Options;  // 20
  TSetupTypeType Typ = ttUser;         // 21
  // Although it is worked out at load time, it still takes 8 bytes of the record, 22 to 29.
  // Removing it would make the record shorter than its layout row says.
  int64_t Size = 0;                    // 22; derived at load time
};

// ---- kind 4: component (5 strings, 42 bytes)
enum class TSetupComponentOption : unsigned {
  // Eight bits are reserved in the record and five are used, so up to three more options fit
  // without changing the record's size.
  Fixed = 0, Restart = 1, DisableNoUninstallWarning = 2, Exclusive = 3, DontInheritCheck = 4,
};
extern const TOptionNames<8> kSetupComponentOptionNames;
struct TSetupComponentEntry {
  std::string Name;
  std::string Description;
  // Refers to types by name rather than by index, so renaming a type means updating this list as
  // well.
  std::string Types;                   // comma-separated type names
  std::string Languages;
  std::string Check;
  int64_t ExtraDiskSpaceRequired = 0;  // 0
  int32_t Level = 0;                   // 8
  // A single stored byte, which puts the version data at the odd offset 13. The fixed part
  // therefore cannot be overlaid with an ordinary aligned struct.
  bool Used = false;                   // 12
  TSetupVersionData MinVersion;        // 13
  TSetupVersionData OnlyBelowVersion;  // 23
  TOptionSet<8, TSetupComponentOption> Options;  // 33
  // Stored like the type's Size: 34 + 8 gives the 42 bytes of the fixed part.
  int64_t Size = 0;                    // 34; derived at load time
};

// ---- kind 5: task (6 strings, 26 bytes)
enum class TSetupTaskOption : unsigned {
  Exclusive = 0, Unchecked = 1, Restart = 2, CheckedOnce = 3, DontInheritCheck = 4,
};
extern const TOptionNames<8> kSetupTaskOptionNames;
struct TSetupTaskEntry {
  std::string Name;
  std::string Description;
  std::string GroupDescription;
  std::string Components;
  std::string Languages;
  std::string Check;
  int32_t Level = 0;                   // 0
  // One byte after the 4-byte Level, hence the version offsets 5 and 15 in the layout table.
  bool Used = false;                   // 4
  TSetupVersionData MinVersion;        // 5
  TSetupVersionData OnlyBelowVersion;  // 15
  TOptionSet<8, TSetupTaskOption> Options;  // 25
};

// ---- kind 6: directory (7 strings, 27 bytes)
enum class TSetupDirOption : unsigned { UninsNeverUninstall = 0, DeleteAfterInstall = 1, UninsAlwaysUninstall = 2 };
extern const TOptionNames<8> kSetupDirOptionNames;
// The fixed part adds up to 4 + 10 + 10 + 2 + 1 = 27 bytes.
struct TSetupDirEntry {
  std::string DirName;
  std::string Components;
  std::string Tasks;
  std::string Languages;
  std::string Check;
  std::string AfterInstall;
  std::string BeforeInstall;
  uint32_t Attribs = 0;                // 0
  TSetupVersionData MinVersion;        // 4
  TSetupVersionData OnlyBelowVersion;  // 14
  // Signed 16-bit with -1 as the default, so the largest value it can hold is 32767. The file and
  // registry entries use the same width and default.
  int16_t PermissionsEntry = -1;       // 24
  TOptionSet<8, TSetupDirOption> Options;  // 26
};

// ---- kind 7: file (9 strings, 43 bytes)
enum class TSetupFileOption : unsigned {
  // Bit 8 is kept as a placeholder so that bits 9 to 25 stay where stored records have them. The
  // highest bit is 25, which is why the set is 32 bits wide and not 16.
  ConfirmOverwrite = 0, UninsNeverUninstall = 1, RestartReplace = 2, DeleteAfterInstall = 3,
  RegisterServer = 4, RegisterTypeLib = 5, SharedFile = 6, CompareTimeStamp = 7, Unused8 = 8,
  SkipIfSourceDoesntExist = 9, OverwriteReadOnly = 10, OverwriteSameVersion = 11, CustomDestName = 12,
  OnlyIfDestFileExists = 13, NoRegError = 14, UninsRestartDelete = 15, OnlyIfDoesntExist = 16,
  IgnoreVersion = 17, PromptIfOlder = 18, DontCopy = 19, UninsRemoveReadOnly = 20,
  RecurseSubDirsExternal = 21, ReplaceSameVersionIfContentsDiffer = 22, DontVerifyChecksum = 23,
  UninsNoSharedFilePrompt = 24, CreateAllSubDirs = 25,
};
// Entry 8 is null, matching Unused8, so code that looks up a name here has to allow for a null
// pointer.
extern const TOptionNames<32> kSetupFileOptionNames;
enum TSetupFileType : uint8_t { ftUserFile = 0, ftUninstExe = 1 };
struct TSetupFileEntry {
  std::string SourceFilename;          // files from outside the package only
  std::string DestName;
  std::string FontInstall;
  std::string Components;
  std::string Tasks;
  std::string Languages;
  std::string Check;
  std::string AfterInstall;
  std::string BeforeInstall;
  TSetupVersionData MinVersion;        // 0
  TSetupVersionData OnlyBelowVersion;  // 10
  // The default of -1 makes a new entry an external file; one whose data is in the package needs
  // this set. Test for -1 before using it as an index.
  int32_t LocationEntry = -1;          // 20; -1: from outside the package
  uint32_t Attribs = 0;                // 24
  // A 64-bit value at offset 28, which is not a multiple of 8; the stored form is packed without
  // regard to alignment.
  int64_t ExternalSize = 0;            // 28
  int16_t PermissionsEntry = -1;       // 36
  // Four bytes, 38 to 41, which leaves FileType as the last byte at 42.
  TOptionSet<32, TSetupFileOption> Options;  // 38
  TSetupFileType FileType = ftUserFile;      // 42
};

// ---- kind 8: file location (no strings, 69 bytes)
enum class TSetupFileLocationFlag : unsigned {
  // Bit1, Bit3 and Bit5 stand for bits with no name in the table. All eight bits of the byte are
  // taken, so a further flag would need a wider field and a larger record.
  VersionInfoValid = 0, Bit1 = 1, TimeStampInUTC = 2, Bit3 = 3, CallInstructionOptimized = 4, Bit5 = 5,
  ChunkEncrypted = 6, ChunkCompressed = 7,
};
extern const TOptionNames<8> kSetupFileLocationFlagNames;
// The one record without strings, so its stored content is just the 69 fixed bytes. It is also the
// one kind that SaveSetupData puts in block 2 rather than block 1.
struct TSetupFileLocationEntry {
  int32_t FirstSliceIndex = 0;         // 0
  int32_t LastSliceIndex = 0;          // 4
  int32_t ChunkStart = 0;              // 8
  // Starts at 12, straight after three 4-byte fields, where a compiler would normally insert
  // padding on 64-bit targets. Copying the struct as a whole would not give the stored form.
  int64_t OffsetInChunk = 0;           // 12
  int64_t DataSize = 0;                // 20
  int64_t ChunkCompressedSize = 0;     // 28
  // Sixteen raw bytes, which take the offset from 36 to 52.
  std::array<uint8_t, 16> MD5Digest{}; // 36
  // A FILETIME counts 100-nanosecond steps from the start of 1601. Check the flag before comparing
  // two stamps, as a local one and a UTC one differ by the zone offset.
  uint64_t SourceTimeStamp = 0;        // 52; FILETIME, local unless TimeStampInUTC
  uint32_t FileVersionMS = 0;          // 60
  uint32_t FileVersionLS = 0;          // 64
  TOptionSet<8, TSetupFileLocationFlag> LocationFlags;  // 68
};

// ---- kind 9: icon, a shortcut (12 strings, 32 bytes)
enum class TSetupIconOption : unsigned { UninsNeverUninstall = 0, CreateOnlyIfFileExists = 1, UseAppPaths = 2, FolderShortcut = 3 };
extern const TOptionNames<8> kSetupIconOptionNames;
// Three states are needed, so that leaving the setting alone can be told from an explicit yes or
// no; a bool could not do that.
enum TSetupIconCloseOnExit : uint8_t { icNoSetting = 0, icYes = 1, icNo = 2 };
struct TSetupIconEntry {
  std::string IconName;
  std::string Filename;
  std::string Parameters;
  std::string WorkingDir;
  std::string IconFilename;
  std::string Comment;
  std::string Components;
  std::string Tasks;
  std::string Languages;
  std::string Check;
  std::string AfterInstall;
  std::string BeforeInstall;
  TSetupVersionData MinVersion;        // 0
  TSetupVersionData OnlyBelowVersion;  // 10
  int32_t IconIndex = 0;               // 20
  // 1 is SW_SHOWNORMAL in the Windows API, so a default entry opens a normal window.
  int32_t ShowCmd = 1;                 // 24
  TSetupIconCloseOnExit CloseOnExit = icNoSetting;  // 28
  // Two bytes at the odd offset 29, which put Options at 31 and the end of the record at 32.
  uint16_t HotKey = 0;                 // 29
  TOptionSet<8, TSetupIconOption> Options;  // 31
};

// ---- kind 10: INI (10 strings, 21 bytes)
enum class TSetupIniOption : unsigned {
  CreateKeyIfDoesntExist = 0, UninsDeleteEntry = 1, UninsDeleteEntireSection = 2,
  UninsDeleteSectionIfEmpty = 3, HasValue = 4,
};
extern const TOptionNames<8> kSetupIniOptionNames;
struct TSetupIniEntry {
  std::string Filename;
  std::string Section;
  std::string Entry;
  std::string Value;
  std::string Components;
  std::string Tasks;
  std::string Languages;
  std::string Check;
  std::string AfterInstall;
  std::string BeforeInstall;
  TSetupVersionData MinVersion;        // 0
  TSetupVersionData OnlyBelowVersion;  // 10
  TOptionSet<8, TSetupIniOption> Options;  // 20
};

// ---- kind 11: registry (9 strings, 29 bytes)
enum class TSetupRegistryOption : unsigned {
  // Ten options do not fit in a byte, so this set takes 16 bits, stored at offsets 27 and 28.
  CreateValueIfDoesntExist = 0, UninsDeleteValue = 1, UninsClearValue = 2, UninsDeleteEntireKey = 3,
  UninsDeleteEntireKeyIfEmpty = 4, PreserveStringType = 5, DeleteKey = 6, DeleteValue = 7,
  NoError = 8, DontCreateKey = 9,
};
extern const TOptionNames<16> kSetupRegistryOptionNames;
// These are not the Windows REG_ constants, though the first three agree. Windows has REG_BINARY =
// 3, REG_DWORD = 4 and REG_MULTI_SZ = 7, so a value has to be mapped rather than cast.
enum TSetupRegistryType : uint8_t { rtNone = 0, rtString = 1, rtExpandString = 2, rtDWord = 3, rtBinary = 4, rtMultiString = 5 };
struct TSetupRegistryEntry {
  std::string Subkey;
  std::string ValueName;
  std::string ValueData;
  std::string Components;
  std::string Tasks;
  std::string Languages;
  std::string Check;
  std::string AfterInstall;
  std::string BeforeInstall;
  TSetupVersionData MinVersion;        // 0
  TSetupVersionData OnlyBelowVersion;  // 10
  // Stored in 32 bits, while HKEY is pointer-sized on 64-bit Windows; there the predefined keys
  // are these values sign-extended.
  uint32_t RootKey = 0;                // 20, e.g. 0x80000002 local machine
  int16_t PermissionsEntry = -1;       // 24
  TSetupRegistryType Typ = rtNone;     // 26
  TOptionSet<16, TSetupRegistryOption> Options;  // 27
};

// ---- kinds 12 and 13: install delete, uninstall delete (7 strings, 21 bytes)
enum TSetupDeleteType : uint8_t { dtFiles = 0, dtFilesAndOrSubdirs = 1, dtDirIfEmpty = 2, dtFilesAndOrSubdirsAsk = 3 };
// Serves two kinds with identical layout rows. Nothing in the record says which one it belongs to;
// only the list it is in does.
struct TSetupDeleteEntry {
  std::string Name;
  std::string Components;
  std::string Tasks;
  std::string Languages;
  std::string Check;
  std::string AfterInstall;
  std::string BeforeInstall;
  TSetupVersionData MinVersion;        // 0
  TSetupVersionData OnlyBelowVersion;  // 10
  TSetupDeleteType DeleteType = dtFiles;  // 20
};
using TSetupInstallDeleteEntry = TSetupDeleteEntry;
using TSetupUninstallDeleteEntry = TSetupDeleteEntry;

// ---- kinds 14 and 15: run, uninstall run (12 strings, 26 bytes)
enum class TSetupRunOption : unsigned {
  // Seven options are used, so one bit of the stored byte is still free.
  ShellExec = 0, SkipIfDoesntExist = 1, PostInstall = 2, Unchecked = 3, SkipIfSilent = 4,
  SkipIfNotSilent = 5, HideWizard = 6,
};
extern const TOptionNames<8> kSetupRunOptionNames;
enum TSetupRunWait : uint8_t { rwWaitUntilTerminated = 0, rwNoWait = 1, rwWaitUntilIdle = 2 };
// Shared by both run kinds, so string and field positions have to suit both. A change made for one
// kind alters the stored form of the other.
struct TSetupRunEntry {
  std::string Filename;
  std::string Parameters;
  std::string WorkingDir;
  // Still takes its place among the 12 strings of an install-time run entry, where it would
  // otherwise shift StatusMsg and all that follows.
  std::string RunOnceId;               // uninstall run only
  std::string StatusMsg;               // empty: message 166
  std::string Description;
  std::string Components;
  std::string Tasks;
  std::string Languages;
  std::string Check;
  std::string AfterInstall;
  std::string BeforeInstall;
  TSetupVersionData MinVersion;        // 0
  TSetupVersionData OnlyBelowVersion;  // 10
  int32_t ShowCmd = 1;                 // 20
  TSetupRunWait Wait = rwWaitUntilTerminated;  // 24
  TOptionSet<8, TSetupRunOption> Options;      // 25
};
using TSetupUninstallRunEntry = TSetupRunEntry;

// The record type of each kind.
template <unsigned Kind> struct TSetupEntryType;
// The primary template has no definition, so using a kind without a specialisation fails to
// compile instead of picking a wrong record type.
template <> struct TSetupEntryType<seLanguage> { using Type = TSetupLanguageEntry; };
template <> struct TSetupEntryType<seCustomMessage> { using Type = TSetupCustomMessageEntry; };
template <> struct TSetupEntryType<sePermission> { using Type = TSetupPermissionEntry; };
template <> struct TSetupEntryType<seType> { using Type = TSetupTypeEntry; };
template <> struct TSetupEntryType<seComponent> { using Type = TSetupComponentEntry; };
template <> struct TSetupEntryType<seTask> { using Type = TSetupTaskEntry; };
template <> struct TSetupEntryType<seDir> { using Type = TSetupDirEntry; };
template <> struct TSetupEntryType<seFile> { using Type = TSetupFileEntry; };
template <> struct TSetupEntryType<seFileLocation> { using Type = TSetupFileLocationEntry; };
template <> struct TSetupEntryType<seIcon> { using Type = TSetupIconEntry; };
template <> struct TSetupEntryType<seIni> { using Type = TSetupIniEntry; };
template <> struct TSetupEntryType<seRegistry> { using Type = TSetupRegistryEntry; };
// Kinds 12 and 13 give the same type, as do 14 and 15. Code that must tell them apart has to pass
// the kind number, as overloading on the record type cannot.
template <> struct TSetupEntryType<seInstallDelete> { using Type = TSetupDeleteEntry; };
template <> struct TSetupEntryType<seUninstallDelete> { using Type = TSetupDeleteEntry; };
template <> struct TSetupEntryType<seRun> { using Type = TSetupRunEntry; };
template <> struct TSetupEntryType<seUninstallRun> { using Type = TSetupRunEntry; };
template <unsigned Kind> using TSetupEntryOf = typename TSetupEntryType<Kind>::Type;

}  // namespace orvo
