#include "vendor/InetError.h"

#include "formats/MsgIds.h"
#include "formats/SetupMessages.h"
#include "vendor/DownloadProgress.h"

namespace orvo {

// The message is C-style ("%s error %d") and comes from the package: it is
// filled in without a format engine.
std::string EInetError::MessageFor(int errorCode) {
  return FillCStyleTemplate(SetupMessages[msgDownloadFailed], {"HTTP", std::to_string(errorCode)});
}

EInetError::EInetError(int errorCode) : Exception(MessageFor(errorCode)), errorCode_(errorCode) {}

}  // namespace orvo
