// The loaded setup data: the header, the sixteen entry lists (only the records
// kept by the version test, in stream order), the wizard images and the two
// library images.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formats/SetupEntries.h"
#include "formats/SetupHeader.h"

namespace orvo {

constexpr unsigned kWizardImageCount = 8;

struct TSetupData {
  TSetupHeader Header;
  std::vector<TSetupLanguageEntry> LanguageEntries;
  std::vector<TSetupCustomMessageEntry> CustomMessageEntries;
  std::vector<TSetupPermissionEntry> PermissionEntries;
  std::vector<TSetupTypeEntry> TypeEntries;
  std::vector<TSetupComponentEntry> ComponentEntries;
  std::vector<TSetupTaskEntry> TaskEntries;
  std::vector<TSetupDirEntry> DirEntries;
  std::vector<TSetupFileEntry> FileEntries;
  std::vector<TSetupFileLocationEntry> FileLocationEntries;
  std::vector<TSetupIconEntry> IconEntries;
  std::vector<TSetupIniEntry> IniEntries;
  std::vector<TSetupRegistryEntry> RegistryEntries;
  std::vector<TSetupInstallDeleteEntry> InstallDeleteEntries;
  std::vector<TSetupUninstallDeleteEntry> UninstallDeleteEntries;
  std::vector<TSetupRunEntry> RunEntries;
  std::vector<TSetupUninstallRunEntry> UninstallRunEntries;

  // For each kept record, its position among the stored records of its kind
  // (what a debugger maps back to a source line).
  std::array<std::vector<uint32_t>, kSetupEntryKindCount> StreamPositions;

  // Complete bitmap file images: large, small, small (upgrade), upgrade features 1 and 2,
  // three feature images.
  std::array<std::string, kWizardImageCount> WizardImages;
  std::string DecompressionLibrary;  // present when CompressionMethod is 1 or 2
  std::string EncryptionLibrary;     // present when header option 41 is set

  template <unsigned Kind>
  std::vector<TSetupEntryOf<Kind>>& Entries();
  template <unsigned Kind>
  const std::vector<TSetupEntryOf<Kind>>& Entries() const {
    return const_cast<TSetupData*>(this)->Entries<Kind>();
  }
};

template <unsigned Kind>
std::vector<TSetupEntryOf<Kind>>& TSetupData::Entries() {
  if constexpr (Kind == seLanguage) return LanguageEntries;
  else if constexpr (Kind == seCustomMessage) return CustomMessageEntries;
  else if constexpr (Kind == sePermission) return PermissionEntries;
  else if constexpr (Kind == seType) return TypeEntries;
  else if constexpr (Kind == seComponent) return ComponentEntries;
  else if constexpr (Kind == seTask) return TaskEntries;
  else if constexpr (Kind == seDir) return DirEntries;
  else if constexpr (Kind == seFile) return FileEntries;
  else if constexpr (Kind == seFileLocation) return FileLocationEntries;
  else if constexpr (Kind == seIcon) return IconEntries;
  else if constexpr (Kind == seIni) return IniEntries;
  else if constexpr (Kind == seRegistry) return RegistryEntries;
  else if constexpr (Kind == seInstallDelete) return InstallDeleteEntries;
  else if constexpr (Kind == seUninstallDelete) return UninstallDeleteEntries;
  else if constexpr (Kind == seRun) return RunEntries;
  else return UninstallRunEntries;
}

// Calls f(std::integral_constant<unsigned, K>{}) for kinds 0..15 in order.
template <class F>
void ForEachEntryKind(F&& f) {
  [&]<unsigned... K>(std::integer_sequence<unsigned, K...>) {
    (f(std::integral_constant<unsigned, K>{}), ...);
  }(std::make_integer_sequence<unsigned, kSetupEntryKindCount>{});
}

// Whether a component's `Components` expression holds when only `componentName`
// is selected (the engine's boolean expression evaluator).
using TComponentExpressionFn = std::function<bool(const std::string& expression, const std::string& componentName)>;

// Each component's Size: its ExtraDiskSpaceRequired plus the data sizes of the
// files that belong to it alone (expression true with only it selected, Tasks
// and Check empty): the location entry's DataSize, or ExternalSize for files
// from outside the package.
void ComputeComponentSizes(TSetupData& data, const TComponentExpressionFn& componentsTrue);
// Each type's Size: the Sizes of the components that list it in Types; for a
// custom type only fixed components count.
void ComputeTypeSizes(TSetupData& data);

// True when the comma-separated `list` names `name` (ASCII case-insensitive).
bool ListContainsName(const std::string& list, const std::string& name);

}  // namespace orvo
