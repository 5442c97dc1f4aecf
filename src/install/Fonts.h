// Removing an installed font's registration.
#pragma once
#include <string>

namespace orvo {

// Deletes the font's entry (the "Fonts" profile section on the NT family, the
// 9x registry key otherwise), removes the font resource and, when that worked,
// tells all top-level windows.
void UnregisterFont(const std::string& fontName, const std::string& fontFileName);

}  // namespace orvo
