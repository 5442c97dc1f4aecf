// The process's last line of defence against exceptions.
#pragma once
#include <string>

#include "base/LeadBytes.h"

namespace orvo {

// Call inside a catch block. The silent abort is only logged ("Got EAbort
// exception."); anything else is logged ("Exception message:") and shown in an
// error box that suppression answers with OK.
void HandleTopLevelException();

// The text reported for the exception in flight: an Exception's message with a
// period added (a double-byte last character of `lead` counts as one), the class
// name of any other object, "[ExceptObject=nil]" for none.
std::string TopLevelExceptionText(const TLeadByteSet& lead = TLeadByteSet());

}  // namespace orvo
