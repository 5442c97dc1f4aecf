/*
 * Converts one list line to its action letter and file name and back.
 */
#include "formats/RegisterFilesList.h"

namespace orvo {

std::optional<TRegisterFilesListLine> ParseRegisterFilesListLine(std::string_view line) {
  // A bare "[s]" has exactly 3 characters and is refused.
  if (line.size() <= 3 || line[0] != '[' || line[2] != ']') return std::nullopt;
  return TRegisterFilesListLine{line[1], std::string(line.substr(3))};
}

std::string FormatRegisterFilesListLine(bool isTypeLib, std::string_view fileName) {
  return std::string(isTypeLib ? "[t]" : "[s]") + std::string(fileName);
}

}  // namespace orvo
