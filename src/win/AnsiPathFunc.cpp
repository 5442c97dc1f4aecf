/*
 * Lower-cases ANSI paths with CharLowerBuffA, or with the portable PathLowercase where needed, and
 * compares the results.
 */
#include "win/AnsiPathFunc.h"

#include <windows.h>

#include "base/PathFunc.h"
#include "win/SystemFunc.h"

namespace orvo {

std::string PathLowercaseAnsi(std::string_view s, const TLeadByteSet& lead) {
  // An empty lead set takes the system call even off NT.
  if (!lead.Empty() && !UsingWinNT()) return PathLowercase(s, lead);
  std::string r(s);
  if (!r.empty()) ::CharLowerBuffA(r.data(), static_cast<DWORD>(r.size()));
  return r;
}

int PathCompareAnsi(std::string_view a, std::string_view b, const TLeadByteSet& lead) {
  const std::string la = PathLowercaseAnsi(a, lead), lb = PathLowercaseAnsi(b, lead);
  const int c = la.compare(lb);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace orvo
