// String helpers shared by setup and the uninstaller (several are offered to
// scripts under the same names). Strings are 8-bit; where a rule looks at
// characters, the lead-byte set keeps double-byte characters whole.
#pragma once
#include <string>
#include <string_view>

#include "base/LeadBytes.h"

namespace orvo {

// Replaces every occurrence of `from` (case-sensitive) by `to`, left to right,
// without rescanning inserted text. Returns the number of replacements; an
// empty `from` replaces nothing.
int StringChange(std::string& s, std::string_view from, std::string_view to);

// Equal when compared with "a".."z" and "A".."Z" taken as the same (switches,
// value names): the comparison does not depend on the host's locale.
bool SameText(std::string_view a, std::string_view b);
// True when `s` begins with `prefix`, compared as SameText does.
bool StartsWithText(std::string_view s, std::string_view prefix);

// Bytes 0..0x20 removed from both ends.
std::string Trim(std::string_view s);

// `s` trimmed, then enclosed in double quotes when it contains a space and is
// not already enclosed at both ends.
std::string AddQuotes(std::string_view s);
// All leading and all trailing double quotes removed.
std::string RemoveQuotes(std::string_view s);

// Appends "." when the first byte of the last whole character is above "."
// (unsigned), so texts ending in a letter, a digit, "?" or a double-byte
// character get one; texts ending in ".", "!" or ")" and empty texts do not.
std::string AddPeriod(std::string_view s, const TLeadByteSet& lead = TLeadByteSet());

// True when `s` contains "*" or "?".
bool IsWildcard(std::string_view s);
// True when `s` contains a lead byte of the code page.
bool IsMultiByteString(std::string_view s, const TLeadByteSet& lead);

// Each "&" removed and the character after it kept, so "&&" gives "&".
std::string RemoveAccelChar(std::string_view s, const TLeadByteSet& lead = TLeadByteSet());

// Trailing control characters, blanks and periods removed: how a system error
// text is cut before it goes into a message ("Access is denied.\r\n").
std::string TrimTrailingBlanksAndPeriods(std::string_view s);

}  // namespace orvo
