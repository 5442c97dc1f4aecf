// The file-name forms of the uninstall log's operations, over the host's
// OpenFileStream.
#include "formats/UninstallLog.h"

namespace orvo {

void TUninstallLog::Save(const std::string& fileName, bool append, bool updateAppName) {
  auto file = OpenFileStream(fileName, append ? FileOpenMode::ReadWrite : FileOpenMode::CreateAlways);
  Save(*file, append, updateAppName, fileName);
}

bool TUninstallLog::MatchesAppId(const std::string& fileName, const std::string& appId) {
  try {
    auto file = OpenFileStream(fileName, FileOpenMode::Read);
    return MatchesAppId(*file, appId);
  } catch (...) {
    return false;
  }
}

}  // namespace orvo
