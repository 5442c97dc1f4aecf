#include "setup/TopLevelException.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

#include "base/Exception.h"
#include "base/StringFunc.h"
#include "setup/Logging.h"
#include "setup/MsgBox.h"

namespace orvo {
namespace {

std::string Demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
  return status == 0 && d ? std::string(d.get()) : std::string(name);
}

}  // namespace

std::string TopLevelExceptionText(const TLeadByteSet& lead) {
  if (!std::current_exception()) return "[ExceptObject=nil]";
  try {
    throw;
  } catch (const Exception& e) {
    return AddPeriod(e.Message(), lead);
  } catch (const std::exception& e) {
    return Demangle(typeid(e).name());
  } catch (...) {
    const std::type_info* t = abi::__cxa_current_exception_type();
    return t ? Demangle(t->name()) : "[ExceptObject=nil]";
  }
}

void HandleTopLevelException() {
  try {
    if (std::current_exception()) {
      try {
        throw;
      } catch (const EAbort&) {
        Log("Got EAbort exception.");
        return;
      } catch (...) {
      }
    }
    const std::string text = TopLevelExceptionText();
    Log("Exception message:");
    // Before a language is active the error slot is empty and the box gets the default caption.
    LoggedAppMessageBox(text, MessageBoxCaption(mbError), MB_ICONERROR, true, IDOK);
  } catch (...) {
    // Reporting must never raise out of the last handler.
  }
}

}  // namespace orvo
