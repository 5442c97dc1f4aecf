// The language code the toolbar offer speaks, and the templates it fills in.
//
// The code comes from the license page's language entry name: three names
// differ from the vendor's codes ("cz" is Simplified and "zh" Traditional
// Chinese, "pt" is Brazilian Portuguese). URLs and file names only exist for
// the codes the package lists, so those use the code with fallback: kept
// when the packaged or the download list contains it (lists are plain text,
// searched case-insensitively), otherwise "en".
#pragma once
#include <string>
#include <string_view>

namespace orvo {

// "cz" -> "zh-CN", "zh" -> "zh-TW", "pt" -> "pt-BR" (exact); others unchanged.
std::string ToolbarLanguageCode(std::string_view languageName);

// The code for URLs and file names ("pt" still becomes "pt-BR"). An empty code
// is in no list: it falls back to "en".
std::string ToolbarLanguageWithFallback(std::string_view code, std::string_view packagedLangs,
                                        std::string_view downloadLangs);

// The offer's legal note is one text for these languages.
bool IsEastAsianToolbarLanguage(std::string_view code);

// `templ` with every "<lang_name>" (any case) replaced by `code`.
std::string ReplaceLangName(std::string_view templ, std::string_view code);

}  // namespace orvo
