// EInetError: a failed download. Its text is message 215 with "HTTP" and the
// number, which it keeps: the system's last error of a failed internet call,
// or the server's HTTP status when that is not 200.
#pragma once
#include <string>

#include "base/Exception.h"

namespace orvo {

class EInetError : public Exception {
public:
  explicit EInetError(int errorCode);
  int ErrorCode() const noexcept { return errorCode_; }
  const char* ClassName() const noexcept override { return "EInetError"; }

  // Message 215 of the active language with "HTTP" and `errorCode`.
  static std::string MessageFor(int errorCode);

private:
  int errorCode_;
};

}  // namespace orvo
