/*
 * Finds double-byte characters by stepping forward from the start of the string.
 */
#include "base/LeadBytes.h"

namespace orvo {

TLeadByteSet TLeadByteSet::ForCodePage(unsigned codePage) {
  TLeadByteSet s;
  switch (codePage) {
    case 932:  // Japanese Shift-JIS
      s.AddRange(0x81, 0x9F);
      s.AddRange(0xE0, 0xFC);
      break;
    case 936:  // Simplified Chinese GBK
    case 949:  // Korean
    case 950:  // Traditional Chinese Big5
      s.AddRange(0x81, 0xFE);
      break;
    default:
      break;
  }
  return s;
}

// Overshooting `index` means it lies inside a character: for 0x83 0x5C in code page 932, index 1
// steps from 0 to 2.
bool IsTrailByteAt(std::string_view s, size_t index, const TLeadByteSet& lead) {
  size_t i = 0;
  while (i < index) i += CharLengthAt(s, i, lead);
  return i != index;
}

}  // namespace orvo
