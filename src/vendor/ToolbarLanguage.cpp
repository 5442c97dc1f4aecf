/*
 * Turns a language entry name into a toolbar code, checks codes against language lists and fills
 * them into templates. Searches ignore ASCII case by lowering copies of both texts, while results
 * keep the case of the text they came from. The fallback function takes a code that may not have
 * gone through ToolbarLanguageCode, so it maps "pt" itself.
 */
#include "vendor/ToolbarLanguage.h"

namespace orvo {
namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = LowerAscii(c);
  return r;
}

// Case-insensitive search for `needle` in `hay` from `from`; npos when absent.
size_t FindText(std::string_view hay, std::string_view needle, size_t from = 0) {
  return LowerAscii(hay).find(LowerAscii(needle), from);
}

bool ListContains(std::string_view list, std::string_view code) {
  // The empty check is needed because a search for an empty text succeeds at position 0 in any
  // list.
  return !code.empty() && FindText(list, code) != std::string::npos;
}

}  // namespace

std::string ToolbarLanguageCode(std::string_view languageName) {
  if (languageName == "cz") return "zh-CN";
  if (languageName == "zh") return "zh-TW";
  if (languageName == "pt") return "pt-BR";
  return std::string(languageName);
}

std::string ToolbarLanguageWithFallback(std::string_view code, std::string_view packagedLangs,
                                        std::string_view downloadLangs) {
  std::string c = code == "pt" ? std::string("pt-BR") : std::string(code);
  if (ListContains(packagedLangs, c) || ListContains(downloadLangs, c)) return c;
  return "en";
}

bool IsEastAsianToolbarLanguage(std::string_view code) {
  return ListContains("ja;ko;zh-CN;zh-TW;", code);
}

std::string ReplaceLangName(std::string_view templ, std::string_view code) {
  static constexpr std::string_view kMarker = "<lang_name>";
  // Lowering changes no lengths, so positions found in this copy are valid in templ too.
  const std::string lower = LowerAscii(templ);
  std::string out;
  size_t pos = 0;
  // The search resumes after the marker in the template, so inserted codes are not searched again.
  for (size_t at; (at = lower.find(kMarker, pos)) != std::string::npos; pos = at + kMarker.size()) {
    out.append(templ.substr(pos, at - pos));
    out.append(code);
  }
  out.append(templ.substr(pos));
  return out;
}

}  // namespace orvo
