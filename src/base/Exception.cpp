/*
 * Turns system error codes into text through a replaceable provider, and gives EFileError its
 * message from it. The text is fetched at construction, so a provider set later does not alter
 * existing exceptions.
 */
#include "base/Exception.h"

#include "base/StrFormat.h"

namespace orvo {
namespace {

std::string PortableErrorText(uint32_t code) {
  switch (code) {
    case 2: return "The system cannot find the file specified";
    case 3: return "The system cannot find the path specified";
    case 5: return "Access is denied";
    case kErrorWriteFault: return "The system cannot write to the specified device";
    case kErrorHandleEof: return "Reached the end of the file";
    case kErrorNotSupported: return "The request is not supported";
    case kErrorFileExists: return "The file exists";
    case kErrorDirNotEmpty: return "The directory is not empty";
    default: return {};
  }
}

// Starts with the portable texts and is never null, so SystemErrorText can call it unchecked.
SystemErrorTextFn g_provider = &PortableErrorText;

}  // namespace

void SetSystemErrorTextProvider(SystemErrorTextFn fn) { g_provider = fn ? fn : &PortableErrorText; }

std::string SystemErrorText(uint32_t code) { return g_provider(code); }

EFileError::EFileError(uint32_t code) : Exception(""), errorCode_(code) {
  std::string text = SystemErrorText(code);
  // A code without text, such as 1234, gives "File I/O error 1234".
  SetMessage(text.empty() ? Format("File I/O error %d", static_cast<int>(code)) : text);
}

}  // namespace orvo
