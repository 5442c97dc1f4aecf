/*
 * Works out the disk space figures of components and types from the loaded entry lists.
 * ComputeComponentSizes must run before ComputeTypeSizes, which adds up the component sizes the
 * first one stored. Both overwrite earlier results, so they can be repeated after a change.
 */
#include "formats/SetupData.h"

namespace orvo {

namespace {
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}
std::string_view Trim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}
}  // namespace

bool ListContainsName(const std::string& list, const std::string& name) {
  std::string_view rest(list);
  while (true) {
    size_t comma = rest.find(',');
    // On the last item comma is npos and substr takes the whole rest. Only the list items are
    // trimmed, not name, so " full , compact" contains "full".
    if (SameText(Trim(rest.substr(0, comma)), name)) return true;
    if (comma == std::string_view::npos) return false;
    rest.remove_prefix(comma + 1);
  }
}

void ComputeComponentSizes(TSetupData& data, const TComponentExpressionFn& componentsTrue) {
  for (auto& c : data.ComponentEntries) {
    int64_t size = c.ExtraDiskSpaceRequired;
    for (const auto& f : data.FileEntries) {
      // Files without a component belong to no single one, and tasks or checks make a file's
      // installation uncertain, so none of these count.
      if (f.Components.empty() || !f.Tasks.empty() || !f.Check.empty()) continue;
      if (!componentsTrue(f.Components, c.Name)) continue;
      // A negative index marks a file from outside the package, which has no location record to
      // take a size from.
      if (f.LocationEntry < 0) {
        size += f.ExternalSize;
      } else if (static_cast<size_t>(f.LocationEntry) < data.FileLocationEntries.size()) {
        size += static_cast<int64_t>(data.FileLocationEntries[f.LocationEntry].DataSize);
      }
    }
    c.Size = size;
  }
}

void ComputeTypeSizes(TSetupData& data) {
  for (auto& t : data.TypeEntries) {
    const bool custom = t.Options.Has(TSetupTypeOption::CustomSetupType);
    int64_t size = 0;
    for (const auto& c : data.ComponentEntries) {
      if (custom && !c.Options.Has(TSetupComponentOption::Fixed)) continue;
      if (ListContainsName(c.Types, t.Name)) size += c.Size;
    }
    t.Size = size;
  }
}

}  // namespace orvo
