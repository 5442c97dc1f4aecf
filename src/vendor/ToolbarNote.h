// The offer page's legal note around its two links.
//
// The text carries "%s" where the terms link goes and a second "%s" where the
// privacy link goes: the note is the text before the first one, the "and"
// piece the text after the first one and the one character following it, up
// to the second. East Asian languages cannot be cut like that: their note is
// the whole text and the "and" piece stays empty. A text without "%s" has
// nothing to cut either and is shown whole.
#pragma once
#include <string>

namespace orvo {

struct TToolbarNote {
  std::wstring Note;
  std::wstring And;
};

TToolbarNote SplitToolbarNote(const std::wstring& text, bool eastAsian);

}  // namespace orvo
