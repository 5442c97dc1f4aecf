// The "[rename]" section of WININIT.INI, through which Windows 9x replaces and
// deletes files at the next restart: one line per operation, destination "="
// source, both short names; the destination "NUL" deletes the source.
// Text in, text out, so the editing rules are the same for every caller.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvo {

// Splits text into lines the way a text-file reader does: CR LF, CR or LF end a
// line; a final line without terminator counts, an empty tail does not.
std::vector<std::string> SplitTextLines(std::string_view text);

// Returns the file text with the line `dest` "=" `source` appended at the end of
// the existing rename section (before the next section header), or with a new
// "[rename]" section at the end when there is none. An empty `dest` becomes
// "NUL". Every other line is kept as it was; lines end in CR LF.
std::string AddWininitRename(std::string_view oldText, const std::string& dest, const std::string& source);

// Calls `found` for every name of the rename section: the parts before and after
// the first "=", each when it is not empty and not "NUL" (any case). Empty lines
// and lines starting with ";" are skipped.
void EnumWininitRenames(std::string_view text, const std::function<void(const std::string&)>& found);

}  // namespace orvo
