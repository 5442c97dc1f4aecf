/*
 * Edits and reads the rename section as plain text. Adding and enumerating both split with
 * SplitTextLines and match the trimmed header in any case, so they agree on where a section
 * begins.
 */
#include "base/WininitRename.h"

#include <cctype>

#include "base/StringFunc.h"

namespace orvo {
namespace {

bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0, i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      // CR LF is consumed as one terminator; otherwise it would produce an additional empty line.
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::string AddWininitRename(std::string_view oldText, const std::string& dest, const std::string& source) {
  std::vector<std::string> lines = SplitTextLines(oldText);
  std::string out;
  auto put = [&out](std::string_view line) {
    out.append(line);
    out.append("\r\n");
  };
  size_t i = 0;
  bool inRename = false, sawRename = false, stoppedAtHeader = false;
  for (; i < lines.size(); ++i) {
    std::string trimmed = Trim(lines[i]);
    if (!trimmed.empty() && trimmed[0] == '[') {
      // Any header ends the section, even a second "[rename]", so the new line goes into the first
      // one. Blank lines before that header stay above the new line.
      if (inRename) {
        stoppedAtHeader = true;  // the header is written after the new line
        break;
      }
      if (SameTextAscii(trimmed, "[rename]")) inRename = sawRename = true;
    }
    put(lines[i]);
  }
  // Without a section the loop has already written all lines, so header and entry land at the end
  // and the last loop has nothing to do.
  if (!sawRename) put("[rename]");
  put((dest.empty() ? std::string("NUL") : dest) + "=" + source);
  if (stoppedAtHeader) put(lines[i++]);
  for (; i < lines.size(); ++i) put(lines[i]);
  return out;
}

void EnumWininitRenames(std::string_view text, const std::function<void(const std::string&)>& found) {
  bool inRename = false;
  for (const std::string& raw : SplitTextLines(text)) {
    std::string line = Trim(raw);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      inRename = SameTextAscii(line, "[rename]");
      continue;
    }
    if (!inRename) continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    // Only the first "=" separates: "A=B=C" reports "A" and then "B=C".
    for (const std::string& part : {line.substr(0, eq), line.substr(eq + 1)}) {
      if (!part.empty() && !SameTextAscii(part, "NUL")) found(part);
    }
  }
}

}  // namespace orvo
