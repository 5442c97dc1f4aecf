/*
 * Cuts the note at its first two "%s" marks.
 */
#include "vendor/ToolbarNote.h"

#include <algorithm>

namespace orvo {

TToolbarNote SplitToolbarNote(const std::wstring& text, bool eastAsian) {
  const size_t first = text.find(L"%s");
  if (eastAsian || first == std::wstring::npos) return {text, L""};
  TToolbarNote n;
  n.Note = text.substr(0, first);
  // Skips "%s" and one more character; the limit keeps substr from throwing when the text ends
  // right after the mark.
  const size_t from = std::min(first + 3, text.size());
  const size_t second = text.find(L"%s", from);
  n.And = text.substr(from, second == std::wstring::npos ? std::wstring::npos : second - from);
  return n;
}

}  // namespace orvo
