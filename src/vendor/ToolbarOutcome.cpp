/*
 * Builds the recorded outcome text from an outcome and its reason bits.
 */
#include "vendor/ToolbarOutcome.h"

namespace orvo {

std::string ToolbarOutcomeText(TToolbarOutcome outcome, uint32_t reasons) {
  switch (outcome) {
    case TToolbarOutcome::Installed: return "offered-installed";
    case TToolbarOutcome::NotInstalled: return "offered-notinstalled";
    case TToolbarOutcome::NotOffered: break;
  }
  static const char* const kSuffixes[] = {";toolbarpresent", ";accessdenied", ";ienotdefaultbrowser",
                                          ";bhodisabled", ";iebelowminversion"};
  std::string s = "notoffered";
  // Bit n picks kSuffixes[n], so the array must keep the order of the kToolbarReason constants.
  // Reasons 5, bits 0 and 2, give "notoffered;toolbarpresent;ienotdefaultbrowser".
  for (unsigned bit = 0; bit < sizeof kSuffixes / sizeof kSuffixes[0]; ++bit)
    if (reasons & (1u << bit)) s += kSuffixes[bit];
  return s;
}

std::string ToolbarInstallInfo(TToolbarOutcome outcome, uint32_t reasons) {
  return "google-toolbar:" + ToolbarOutcomeText(outcome, reasons);
}

}  // namespace orvo
