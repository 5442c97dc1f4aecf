/*
 * Supplies the names of the header's option bits and access to its entry counts by kind number. A
 * table of member pointers maps a kind to its count field, so code that loops over the kinds, such
 * as the block 1 writer, needs no switch.
 */
#include "formats/SetupHeader.h"

#include "base/Exception.h"

namespace orvo {

// Looked up by bit number. The null entries at 0, 26, 36 and 43 to 47 fill bits without an option
// and keep, for example, EncryptionUsed at 41.
const TOptionNames<48> kSetupHeaderOptionNames = {
    nullptr, "Uninstallable", "CreateAppDir", "DisableDirPage", "DisableProgramGroupPage",
    "AllowNoIcons", "AlwaysRestart", "AlwaysUsePersonalGroup", "WindowVisible", "WindowShowCaption",
    "WindowResizable", "WindowStartMaximized", "EnableDirDoesntExistWarning", "Password",
    "AllowRootDirectory", "DisableFinishedPage", "ChangesAssociations", "CreateUninstallRegKey",
    "UsePreviousAppDir", "BackColorHorizontal", "UsePreviousGroup", "UpdateUninstallLogAppName",
    "UsePreviousSetupType", "DisableReadyMemo", "AlwaysShowComponentsList", "FlatComponentsList",
    nullptr, "UsePreviousTasks", "DisableReadyPage", "AlwaysShowDirOnReadyPage",
    "AlwaysShowGroupOnReadyPage", "AllowUNCPath", "UserInfoPage", "UsePreviousUserInfo",
    "UninstallRestartComputer", "RestartIfNeededByRun", nullptr, "AllowCancelDuringInstall",
    "WizardImageStretch", "AppendDefaultDirName", "AppendDefaultGroupName", "EncryptionUsed",
    "ChangesEnvironment", nullptr, nullptr, nullptr, nullptr, nullptr};

namespace {
// Has to follow TSetupEntryKind: index 8 is seFileLocation and leads to NumFileLocationEntries.
// Two swapped rows would still compile, as the fields share one type.
constexpr int32_t TSetupHeader::*kCountFields[16] = {
    &TSetupHeader::NumLanguageEntries,      &TSetupHeader::NumCustomMessageEntries,
    &TSetupHeader::NumPermissionEntries,    &TSetupHeader::NumTypeEntries,
    &TSetupHeader::NumComponentEntries,     &TSetupHeader::NumTaskEntries,
    &TSetupHeader::NumDirEntries,           &TSetupHeader::NumFileEntries,
    &TSetupHeader::NumFileLocationEntries,  &TSetupHeader::NumIconEntries,
    &TSetupHeader::NumIniEntries,           &TSetupHeader::NumRegistryEntries,
    &TSetupHeader::NumInstallDeleteEntries, &TSetupHeader::NumUninstallDeleteEntries,
    &TSetupHeader::NumRunEntries,           &TSetupHeader::NumUninstallRunEntries};
}  // namespace

int32_t& TSetupHeader::EntryCount(unsigned kind) {
  // Checked before the lookup, since 16 or more would read past the table. A negative argument
  // becomes a large unsigned number and is caught as well.
  if (kind >= 16) throw Exception("Internal error: entry kind out of range");
  return this->*kCountFields[kind];
}

int32_t TSetupHeader::EntryCount(unsigned kind) const {
  // The cast lets both overloads share one range check. Nothing is written through it, and the
  // count is returned by value.
  return const_cast<TSetupHeader*>(this)->EntryCount(kind);
}

}  // namespace orvo
