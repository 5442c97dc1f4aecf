// Shortening a path to fit a label: folders give way to "...\" from the left,
// then the drive, until the text fits or only the file name is left.
#pragma once
#include <functional>
#include <string>

namespace orvo {

// `measure` returns the pixel width of a text in the label's font.
std::u16string ShortenPathForWidth(const std::u16string& path, int maxWidth,
                                   const std::function<int(const std::u16string&)>& measure);

}  // namespace orvo
