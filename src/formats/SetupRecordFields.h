// One field table per record kind, written once and walked by every consumer:
// the binary reader and writer, the inspector and the project-file reader.
// A visitor V provides:
//   String(name, std::string&)                      strings, in stream order
//   Field(offset, name, T&)                          integers, enumerations, Booleans
//   Version(offset, name, TSetupVersionData&)        10-byte version data
//   Bytes(offset, name, std::array<uint8_t, N>&)     raw bytes (digests, salts)
//   Options(offset, name, TOptionSet<B, E>&, names)  bit sets
//   LeadBytes(offset, name, TLeadByteSet&)           the 32-byte lead-byte set
// Offsets are within the record's fixed part.
#pragma once
#include "formats/SetupEntries.h"
#include "formats/SetupHeader.h"

namespace orvo {

// The String calls carry no offset, so their order alone decides which stored string lands in
// which field. The record coder compares their number with the count its caller passes and raises
// a layout error on a mismatch, but two swapped lines pass that check and swap the contents
// silently. Every string must come before the first fixed field. For fixed fields the coder checks
// only that they fit, so each offset must equal the previous one plus that field's stored size.
template <class V>
void VisitRecord(V& v, TSetupHeader& h) {
  v.String("AppName", h.AppName);
  v.String("AppVerName", h.AppVerName);
  v.String("AppId", h.AppId);
  v.String("AppNotice", h.AppNotice);
  v.String("AppPublisher", h.AppPublisher);
  v.String("AppPublisherURL", h.AppPublisherURL);
  v.String("AppSupportURL", h.AppSupportURL);
  v.String("AppUpdatesURL", h.AppUpdatesURL);
  v.String("AppVersion", h.AppVersion);
  v.String("DefaultDirName", h.DefaultDirName);
  v.String("DefaultGroupName", h.DefaultGroupName);
  // The number in the name is the zero-based position among the strings: eleven come before it.
  // Without this line, the string stored here would be read into LicenseText and the later ones
  // would shift too.
  v.String("UnusedString11", h.UnusedString11);
  v.String("LicenseText", h.LicenseText);
  v.String("InfoBeforeText", h.InfoBeforeText);
  v.String("InfoAfterText", h.InfoAfterText);
  v.String("UninstallFilesDir", h.UninstallFilesDir);
  v.String("UninstallDisplayName", h.UninstallDisplayName);
  v.String("UninstallDisplayIcon", h.UninstallDisplayIcon);
  v.String("AppMutex", h.AppMutex);
  v.String("DefaultUserInfoName", h.DefaultUserInfoName);
  v.String("DefaultUserInfoOrg", h.DefaultUserInfoOrg);
  v.String("UnusedString21", h.UnusedString21);
  v.String("CompiledCodeText", h.CompiledCodeText);
  v.String("AppReadmeFile", h.AppReadmeFile);
  v.String("AppContact", h.AppContact);
  v.String("AppComments", h.AppComments);
  v.String("AppModifyPath", h.AppModifyPath);
  v.String("UnusedString27", h.UnusedString27);
  v.String("ExternalDataFile", h.ExternalDataFile);
  v.String("UnusedString29", h.UnusedString29);
  v.String("UnusedString30", h.UnusedString30);
  v.String("UnusedString31", h.UnusedString31);
  v.String("UnusedString32", h.UnusedString32);
  v.String("ToolbarInstallerURLNT", h.ToolbarInstallerURLNT);
  v.String("ToolbarInstallerURL9x", h.ToolbarInstallerURL9x);
  v.String("ToolbarDownloadLanguages", h.ToolbarDownloadLanguages);
  v.String("ToolbarPackagedLanguages", h.ToolbarPackagedLanguages);
  v.String("ToolbarTermsURL", h.ToolbarTermsURL);
  v.String("ToolbarPrivacyURL", h.ToolbarPrivacyURL);
  v.String("ToolbarOfferImage", h.ToolbarOfferImage);
  // When decoding, this first fixed field makes the coder read the whole fixed part into its
  // buffer; the later fields are picked out of that buffer.
  v.Field(0, "ToolbarOfferEnabled", h.ToolbarOfferEnabled);
  v.Field(1, "NeverRestart", h.NeverRestart);
  // One bit per byte value, lowest bit first. Value 0x81 is 129, so it sits in byte 129 / 8 = 16
  // of the set, at offset 18, as bit 1.
  v.LeadBytes(2, "LeadBytes", h.LeadBytes);
  // Sixteen four-byte counts start here: 34 + 16 * 4 = 98, the offset of MinVersion. Inserting or
  // removing a count moves everything behind it.
  v.Field(34, "NumLanguageEntries", h.NumLanguageEntries);
  v.Field(38, "NumCustomMessageEntries", h.NumCustomMessageEntries);
  v.Field(42, "NumPermissionEntries", h.NumPermissionEntries);
  v.Field(46, "NumTypeEntries", h.NumTypeEntries);
  v.Field(50, "NumComponentEntries", h.NumComponentEntries);
  v.Field(54, "NumTaskEntries", h.NumTaskEntries);
  v.Field(58, "NumDirEntries", h.NumDirEntries);
  v.Field(62, "NumFileEntries", h.NumFileEntries);
  v.Field(66, "NumFileLocationEntries", h.NumFileLocationEntries);
  v.Field(70, "NumIconEntries", h.NumIconEntries);
  v.Field(74, "NumIniEntries", h.NumIniEntries);
  v.Field(78, "NumRegistryEntries", h.NumRegistryEntries);
  v.Field(82, "NumInstallDeleteEntries", h.NumInstallDeleteEntries);
  v.Field(86, "NumUninstallDeleteEntries", h.NumUninstallDeleteEntries);
  v.Field(90, "NumRunEntries", h.NumRunEntries);
  v.Field(94, "NumUninstallRunEntries", h.NumUninstallRunEntries);
  // The coder splits the ten bytes into WinVersion at 98, NTVersion at 102 and NTServicePack at
  // 106, which ends at 108 where the next version begins.
  v.Version(98, "MinVersion", h.MinVersion);
  v.Version(108, "OnlyBelowVersion", h.OnlyBelowVersion);
  v.Field(118, "BackColor", h.BackColor);
  v.Field(122, "BackColor2", h.BackColor2);
  v.Field(126, "WizardImageBackColor", h.WizardImageBackColor);
  // The length comes from the array type, not from this call. The offsets leave 16 bytes for the
  // hash (130 to 146) and 8 for the salt (146 to 154), so the arrays must keep those sizes.
  v.Bytes(130, "PasswordHash", h.PasswordHash);
  v.Bytes(146, "PasswordSalt", h.PasswordSalt);
  v.Field(154, "ExtraDiskSpaceRequired", h.ExtraDiskSpaceRequired);
  v.Field(162, "SliceCountPerDisk", h.SliceCountPerDisk);
  v.Field(166, "UninstallLogMode", h.UninstallLogMode);
  v.Field(167, "DirExistsWarning", h.DirExistsWarning);
  v.Field(168, "PrivilegesRequired", h.PrivilegesRequired);
  v.Field(169, "ShowLanguageDialog", h.ShowLanguageDialog);
  v.Field(170, "LanguageDetectionMethod", h.LanguageDetectionMethod);
  v.Field(171, "CompressionMethod", h.CompressionMethod);
  // The set takes six bytes, 172 to 177, lowest bits first: option bit 8 is the lowest bit of byte
  // 173. More than 48 options would need a wider set and would move the fields behind it.
  v.Options(172, "Options", h.Options, kSetupHeaderOptionNames);
  // Visiting this byte lets its value survive a read and rewrite. The encoder starts from a zeroed
  // buffer, so an unvisited byte would be written as 0.
  v.Field(178, "UnusedByte178", h.UnusedByte178);
  v.Field(179, "LanguageOnWelcomePage", h.LanguageOnWelcomePage);
  v.Field(180, "LicenseCheckBox", h.LicenseCheckBox);
}

// Each font is split between the two parts: DialogFontName is the third string, while its size is
// at offset 8. Strings are stored by length and copied without conversion, so Data may contain
// zero bytes. The fixed fields are four bytes apart.
template <class V>
void VisitRecord(V& v, TSetupLanguageEntry& e) {
  v.String("Name", e.Name);
  v.String("LanguageName", e.LanguageName);
  v.String("DialogFontName", e.DialogFontName);
  v.String("TitleFontName", e.TitleFontName);
  v.String("WelcomeFontName", e.WelcomeFontName);
  v.String("NoticeFontName", e.NoticeFontName);
  v.String("Data", e.Data);
  v.String("LicenseText", e.LicenseText);
  v.String("InfoBeforeText", e.InfoBeforeText);
  v.String("InfoAfterText", e.InfoAfterText);
  v.Field(0, "LanguageID", e.LanguageID);
  v.Field(4, "LanguageCodePage", e.LanguageCodePage);
  v.Field(8, "DialogFontSize", e.DialogFontSize);
  v.Field(12, "TitleFontSize", e.TitleFontSize);
  v.Field(16, "WelcomeFontSize", e.WelcomeFontSize);
  v.Field(20, "NoticeFontSize", e.NoticeFontSize);
}

// LangIndex is at 0 because offsets count from the end of the strings, however long Name and Value
// are.
template <class V>
void VisitRecord(V& v, TSetupCustomMessageEntry& e) {
  v.String("Name", e.Name);
  v.String("Value", e.Value);
  v.Field(0, "LangIndex", e.LangIndex);
}

// With no fixed field to trigger it, the coder reaches the fixed part only in Finish. A fixed size
// of 0 then reads and writes nothing beyond the string.
template <class V>
void VisitRecord(V& v, TSetupPermissionEntry& e) {
  v.String("Permissions", e.Permissions);
}

// The two versions fill bytes 0 to 19. The option set has only byte 20, since Typ follows at 21,
// so a ninth option would push Typ and Size back and change the stored format.
template <class V>
void VisitRecord(V& v, TSetupTypeEntry& e) {
  v.String("Name", e.Name);
  v.String("Description", e.Description);
  v.String("Languages", e.Languages);
  v.String("Check", e.Check);
  v.Version(0, "MinVersion", e.MinVersion);
  v.Version(10, "OnlyBelowVersion", e.OnlyBelowVersion);
  v.Options(20, "Options", e.Options, kSetupTypeOptionNames);
  v.Field(21, "Typ", e.Typ);
  v.Field(22, "Size", e.Size);
}

// The layout is packed: the one-byte Used at 12 puts MinVersion at the odd offset 13. The coder
// assembles integers byte by byte, so no alignment padding is needed, and adding some would break
// the offsets.
template <class V>
void VisitRecord(V& v, TSetupComponentEntry& e) {
  v.String("Name", e.Name);
  v.String("Description", e.Description);
  v.String("Types", e.Types);
  v.String("Languages", e.Languages);
  v.String("Check", e.Check);
  v.Field(0, "ExtraDiskSpaceRequired", e.ExtraDiskSpaceRequired);
  v.Field(8, "Level", e.Level);
  v.Field(12, "Used", e.Used);
  v.Version(13, "MinVersion", e.MinVersion);
  v.Version(23, "OnlyBelowVersion", e.OnlyBelowVersion);
  v.Options(33, "Options", e.Options, kSetupComponentOptionNames);
  v.Field(34, "Size", e.Size);
}

// The leading fields match the component record without its disk space: Level takes 0 to 3 and
// Used takes 4, so the versions start at 5 and 15 and the options at 25.
template <class V>
void VisitRecord(V& v, TSetupTaskEntry& e) {
  v.String("Name", e.Name);
  v.String("Description", e.Description);
  v.String("GroupDescription", e.GroupDescription);
  v.String("Components", e.Components);
  v.String("Languages", e.Languages);
  v.String("Check", e.Check);
  v.Field(0, "Level", e.Level);
  v.Field(4, "Used", e.Used);
  v.Version(5, "MinVersion", e.MinVersion);
  v.Version(15, "OnlyBelowVersion", e.OnlyBelowVersion);
  v.Options(25, "Options", e.Options, kSetupTaskOptionNames);
}

// Attribs comes before the versions here, which therefore start at 4 and 14, whereas the file
// record stores them first. PermissionsEntry has two bytes, 24 and 25, so its type must stay 16
// bits wide.
template <class V>
void VisitRecord(V& v, TSetupDirEntry& e) {
  v.String("DirName", e.DirName);
  v.String("Components", e.Components);
  v.String("Tasks", e.Tasks);
  v.String("Languages", e.Languages);
  v.String("Check", e.Check);
  v.String("AfterInstall", e.AfterInstall);
  v.String("BeforeInstall", e.BeforeInstall);
  v.Field(0, "Attribs", e.Attribs);
  v.Version(4, "MinVersion", e.MinVersion);
  v.Version(14, "OnlyBelowVersion", e.OnlyBelowVersion);
  v.Field(24, "PermissionsEntry", e.PermissionsEntry);
  v.Options(26, "Options", e.Options, kSetupDirOptionNames);
}

// ExternalSize takes eight bytes (28 to 35) and PermissionsEntry two, which puts the options at
// 38. They have four bytes, room for 32 flags, before FileType at 42.
template <class V>
void VisitRecord(V& v, TSetupFileEntry& e) {
  v.String("SourceFilename", e.SourceFilename);
  v.String("DestName", e.DestName);
  v.String("FontInstall", e.FontInstall);
  v.String("Components", e.Components);
  v.String("Tasks", e.Tasks);
  v.String("Languages", e.Languages);
  v.String("Check", e.Check);
  v.String("AfterInstall", e.AfterInstall);
  v.String("BeforeInstall", e.BeforeInstall);
  v.Version(0, "MinVersion", e.MinVersion);
  v.Version(10, "OnlyBelowVersion", e.OnlyBelowVersion);
  v.Field(20, "LocationEntry", e.LocationEntry);
  v.Field(24, "Attribs", e.Attribs);
  v.Field(28, "ExternalSize", e.ExternalSize);
  v.Field(36, "PermissionsEntry", e.PermissionsEntry);
  v.Options(38, "Options", e.Options, kSetupFileOptionNames);
  v.Field(42, "FileType", e.FileType);
}

// This record has no strings, so the caller must pass a string count of 0; any other count makes
// the first Field raise a layout error.
template <class V>
void VisitRecord(V& v, TSetupFileLocationEntry& e) {
  v.Field(0, "FirstSliceIndex", e.FirstSliceIndex);
  v.Field(4, "LastSliceIndex", e.LastSliceIndex);
  v.Field(8, "ChunkStart", e.ChunkStart);
  // From here three eight-byte values follow each other at 12, 20 and 28, while ChunkStart before
  // them has only four bytes. The 16 digest bytes then run from 36 to 51.
  v.Field(12, "OffsetInChunk", e.OffsetInChunk);
  v.Field(20, "DataSize", e.DataSize);
  v.Field(28, "ChunkCompressedSize", e.ChunkCompressedSize);
  v.Bytes(36, "MD5Digest", e.MD5Digest);
  v.Field(52, "SourceTimeStamp", e.SourceTimeStamp);
  v.Field(60, "FileVersionMS", e.FileVersionMS);
  v.Field(64, "FileVersionLS", e.FileVersionLS);
  v.Options(68, "LocationFlags", e.LocationFlags, kSetupFileLocationFlagNames);
}

// CloseOnExit takes one byte at 28, so the HotKey that follows is at the odd offset 29 and has two
// bytes, up to the options at 31.
template <class V>
void VisitRecord(V& v, TSetupIconEntry& e) {
  v.String("IconName", e.IconName);
  v.String("Filename", e.Filename);
  v.String("Parameters", e.Parameters);
  v.String("WorkingDir", e.WorkingDir);
  v.String("IconFilename", e.IconFilename);
  v.String("Comment", e.Comment);
  v.String("Components", e.Components);
  v.String("Tasks", e.Tasks);
  v.String("Languages", e.Languages);
  v.String("Check", e.Check);
  v.String("AfterInstall", e.AfterInstall);
  v.String("BeforeInstall", e.BeforeInstall);
  v.Version(0, "MinVersion", e.MinVersion);
  v.Version(10, "OnlyBelowVersion", e.OnlyBelowVersion);
  v.Field(20, "IconIndex", e.IconIndex);
  v.Field(24, "ShowCmd", e.ShowCmd);
  v.Field(28, "CloseOnExit", e.CloseOnExit);
  v.Field(29, "HotKey", e.HotKey);
  v.Options(31, "Options", e.Options, kSetupIconOptionNames);
}

// The twenty bytes of the two versions are followed directly by the options. Components to
// BeforeInstall come in the same string order as in the file, icon and registry records, but each
// table is separate and must be changed on its own.
template <class V>
void VisitRecord(V& v, TSetupIniEntry& e) {
  v.String("Filename", e.Filename);
  v.String("Section", e.Section);
  v.String("Entry", e.Entry);
  v.String("Value", e.Value);
  v.String("Components", e.Components);
  v.String("Tasks", e.Tasks);
  v.String("Languages", e.Languages);
  v.String("Check", e.Check);
  v.String("AfterInstall", e.AfterInstall);
  v.String("BeforeInstall", e.BeforeInstall);
  v.Version(0, "MinVersion", e.MinVersion);
  v.Version(10, "OnlyBelowVersion", e.OnlyBelowVersion);
  v.Options(20, "Options", e.Options, kSetupIniOptionNames);
}

// After the versions come four bytes for RootKey, two for PermissionsEntry and one for Typ: 20 + 4
// + 2 + 1 = 27, the offset of the options.
template <class V>
void VisitRecord(V& v, TSetupRegistryEntry& e) {
  v.String("Subkey", e.Subkey);
  v.String("ValueName", e.ValueName);
  v.String("ValueData", e.ValueData);
  v.String("Components", e.Components);
  v.String("Tasks", e.Tasks);
  v.String("Languages", e.Languages);
  v.String("Check", e.Check);
  v.String("AfterInstall", e.AfterInstall);
  v.String("BeforeInstall", e.BeforeInstall);
  v.Version(0, "MinVersion", e.MinVersion);
  v.Version(10, "OnlyBelowVersion", e.OnlyBelowVersion);
  v.Field(20, "RootKey", e.RootKey);
  v.Field(24, "PermissionsEntry", e.PermissionsEntry);
  v.Field(26, "Typ", e.Typ);
  v.Options(27, "Options", e.Options, kSetupRegistryOptionNames);
}

// DeleteType is the only fixed field after the versions. There is no option set, so no table of
// option names is passed.
template <class V>
void VisitRecord(V& v, TSetupDeleteEntry& e) {
  v.String("Name", e.Name);
  v.String("Components", e.Components);
  v.String("Tasks", e.Tasks);
  v.String("Languages", e.Languages);
  v.String("Check", e.Check);
  v.String("AfterInstall", e.AfterInstall);
  v.String("BeforeInstall", e.BeforeInstall);
  v.Version(0, "MinVersion", e.MinVersion);
  v.Version(10, "OnlyBelowVersion", e.OnlyBelowVersion);
  v.Field(20, "DeleteType", e.DeleteType);
}

// RunOnceId, StatusMsg and Description stand between WorkingDir and the common strings, and their
// order counts as much as that of the rest. Wait takes the single byte 24, so the options begin at
// 25.
template <class V>
void VisitRecord(V& v, TSetupRunEntry& e) {
  v.String("Filename", e.Filename);
  v.String("Parameters", e.Parameters);
  v.String("WorkingDir", e.WorkingDir);
  v.String("RunOnceId", e.RunOnceId);
  v.String("StatusMsg", e.StatusMsg);
  v.String("Description", e.Description);
  v.String("Components", e.Components);
  v.String("Tasks", e.Tasks);
  v.String("Languages", e.Languages);
  v.String("Check", e.Check);
  v.String("AfterInstall", e.AfterInstall);
  v.String("BeforeInstall", e.BeforeInstall);
  v.Version(0, "MinVersion", e.MinVersion);
  v.Version(10, "OnlyBelowVersion", e.OnlyBelowVersion);
  v.Field(20, "ShowCmd", e.ShowCmd);
  v.Field(24, "Wait", e.Wait);
  v.Options(25, "Options", e.Options, kSetupRunOptionNames);
}

}  // namespace orvo
