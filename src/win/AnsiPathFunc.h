// Path case folding by the system's ANSI code page, for comparisons that must
// treat "Ä" and "ä" alike as Windows does. The portable PathLowercase folds
// "A".."Z" only.
#pragma once
#include <string>
#include <string_view>

#include "base/LeadBytes.h"

namespace orvo {

// The system's ANSI lower-casing (CharLowerBuff). On Windows 95/98/Me with a
// double-byte code page that call can damage trail bytes, so there only
// "A".."Z" of single-byte characters are lowered.
std::string PathLowercaseAnsi(std::string_view s, const TLeadByteSet& lead = TLeadByteSet());
// Compares the lower-cased forms: <0, 0 or >0, bytes taken unsigned.
int PathCompareAnsi(std::string_view a, std::string_view b, const TLeadByteSet& lead = TLeadByteSet());

}  // namespace orvo
