#include "vendor/LicenseSentence.h"

#include <cctype>

namespace orvo {

TLicenseMode LicenseModeFromParams(const std::vector<std::string>& params) {
  for (size_t i = 1; i < params.size(); ++i) {
    std::string p = params[i];
    for (char& c : p) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (p.rfind("/upgrade", 0) == 0) return p.find("=2") != std::string::npos ? lmUpdate : lmHotfix;
  }
  return lmFresh;
}

TAcceptanceSentence SplitAcceptanceSentence(const std::wstring& sentence) {
  TAcceptanceSentence r;
  const size_t first = sentence.find(L"%s1");
  const size_t second = first == std::wstring::npos ? std::wstring::npos : sentence.find(L"%s2", first + 3);
  // "%s2" only counts after "%s1": one standing before it means the markers
  // are out of order, which a later "%s2" does not mend.
  const size_t anySecond = sentence.find(L"%s2");
  if (first == std::wstring::npos || second == std::wstring::npos || anySecond < first) {
    r.Before = sentence;
    return r;
  }
  r.Before = sentence.substr(0, first);
  r.Between = sentence.substr(first + 3, second - first - 3);
  r.After = sentence.substr(second + 3);
  r.HasLinks = true;
  return r;
}

}  // namespace orvo
