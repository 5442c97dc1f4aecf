/*
 * Finds a message's text by its number and fills in its placeholders. The text comes from the
 * provider when one is set and from the built-in table otherwise; FmtSetupMessage then expands it
 * in a single pass. The provider is one global, so setting it affects later calls from anywhere.
 */
#include "install/SetupMessages.h"

#include <vector>

namespace orvo {
namespace {

std::string BuiltInText(int id) {
  switch (id) {
    case msgErrorCreatingDir: return "An error occurred while trying to create the directory \"%1\"";
    case msgErrorFunctionFailedNoCode: return "%1 failed; code %2";
    case msgErrorFunctionFailed: return "%1 failed; code %2.\n%3";
    case msgErrorInternal: return "Internal error: %1";
    case msgErrorRegSvr32Failed: return "The DllRegisterServer export was not found";
    case msgErrorRegOpenKey: return "Error opening registry key:\n%1\\%2";
    case msgErrorRegWriteKey: return "Error writing to registry key:\n%1\\%2";
    case msgErrorRestartingComputer: return "Setup was unable to restart the computer. Please do this manually.";
    case msgErrorTitle: return "Error";
    case msgErrorTooManyFilesInDir: return "Unable to create a file in the directory \"%1\" because it contains too many files";
    case msgLastErrorMessage: return "%1.\n\nError %2: %3";
    // A number without a built-in text still gives something traceable: 999 becomes "Message 999".
    default: return "Message " + std::to_string(id);
  }
}

SetupMessageProviderFn g_provider;

}  // namespace

// An empty function brings the built-in texts back.
void SetSetupMessageProvider(SetupMessageProviderFn fn) { g_provider = std::move(fn); }

std::string FmtSetupMessage(int id, std::initializer_list<std::string> args) {
  std::string text = g_provider ? g_provider(id) : BuiltInText(id);
  std::vector<std::string> a(args);
  std::string out;
  // Inserted arguments are not scanned again, so a "%2" inside a path stays as it is. "%1 failed;
  // code %2" with "ReadFile" and "5" gives "ReadFile failed; code 5".
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size()) {
      char c = text[i + 1];
      if (c >= '1' && c <= '9') {
        size_t n = static_cast<size_t>(c - '1');
        // A placeholder without a matching argument vanishes from the text.
        if (n < a.size()) out += a[n];
        ++i;
        continue;
      }
      if (c == '%') {
        out += '%';
        ++i;
        continue;
      }
    }
    // A percent sign at the end, or before any other character, is copied unchanged.
    out += text[i];
  }
  return out;
}

}  // namespace orvo
