// The system's text for a Windows error code.
#pragma once
#include <cstdint>
#include <string>

namespace orvo {

// FormatMessage's text for `code` (1024-byte buffer), trailing control
// characters, blanks and periods removed; empty when the system has none.
std::string SysErrorMessage(uint32_t code);

// Makes SystemErrorText (and so EFileError's message) use SysErrorMessage.
// Idempotent; the Win32 layer calls it before it raises its first error.
void InstallSysErrorMessage();

}  // namespace orvo
