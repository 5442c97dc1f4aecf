// The question every recoverable failure of the installation is put as.
#pragma once
#include <string>

namespace orvo {

// A logged, suppressible error box with `text1`, two line breaks and `text2`,
// buttons Abort / Retry / Ignore, default Abort (so a silent run never
// blocks). Abort raises the silent abort; Retry returns false; Ignore true.
bool AskAbortRetryIgnore(const std::string& text1, const std::string& text2);

}  // namespace orvo
