// The toolbar offer's outcome as the vendor's "InstallInfo" value records it,
// platform-free: "google-toolbar:" and one of "offered-installed",
// "offered-notinstalled" or "notoffered" with one suffix per reason bit the
// compatibility library set, in bit order.
#pragma once
#include <cstdint>
#include <string>

namespace orvo {

enum class TToolbarOutcome { Installed, NotInstalled, NotOffered };

// The reason bits of the compatibility check and their suffixes.
constexpr uint32_t kToolbarReasonPresent = 1u << 0;         // ";toolbarpresent"
constexpr uint32_t kToolbarReasonAccessDenied = 1u << 1;    // ";accessdenied"
constexpr uint32_t kToolbarReasonIeNotDefault = 1u << 2;    // ";ienotdefaultbrowser"
constexpr uint32_t kToolbarReasonBhoDisabled = 1u << 3;     // ";bhodisabled"
constexpr uint32_t kToolbarReasonIeBelowMinimum = 1u << 4;  // ";iebelowminversion"

// The outcome text without the "google-toolbar:" prefix; `reasons` counts only
// for NotOffered (bits above 4 have no name and add nothing).
std::string ToolbarOutcomeText(TToolbarOutcome outcome, uint32_t reasons);
// The whole "InstallInfo" value.
std::string ToolbarInstallInfo(TToolbarOutcome outcome, uint32_t reasons);

// Where the value lives, under HKEY_CURRENT_USER.
inline constexpr const char* kToolbarInstallInfoKey = "Software\\Vexil\\Phone\\UI";
inline constexpr const char* kToolbarInstallInfoValue = "InstallInfo";

}  // namespace orvo
