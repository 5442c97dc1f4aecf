// The file-name forms of the uninstaller's message loading. They open files
// through the host's OpenFileStream, so they sit apart from the stream forms.
#include <cstring>

#include "base/Exception.h"
#include "base/StrFormat.h"
#include "formats/SetupMessages.h"

namespace orvo {

TLanguageOptionsRecord LoadSetupMessages(const std::string& fileName, uint64_t offset) {
  for (auto& m : SetupMessages) m.clear();
  std::unique_ptr<TByteStream> file;
  try {
    file = OpenFileStream(fileName, FileOpenMode::Read);
  } catch (const EFileError& e) {
    // ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND: the file is missing.
    if (e.ErrorCode() == 2 || e.ErrorCode() == 3) throw Exception(Format(kMessagesFileMissingText, fileName.c_str()));
    throw;
  }
  return LoadSetupMessages(*file, offset);
}

std::string ChangeFileExtension(const std::string& path, const std::string& ext) {
  size_t dot = path.find_last_of('.');
  size_t sep = path.find_last_of("\\/:");
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return path + ext;
  return path.substr(0, dot) + ext;
}

TMessagesLocation LocateUninstallerMessages(const std::string& exePath) {
  auto exe = OpenFileStream(exePath, FileOpenMode::Read);
  if (auto offset = ReadMessagesTail(*exe)) return {exePath, *offset};
  return {ChangeFileExtension(exePath, ".msg"), 0};
}

}  // namespace orvo
