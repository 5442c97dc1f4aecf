// Any bytes as a messages block, as an uninstaller carrying an "OMsg" tail, and
// as a message source text: each loader must answer or raise its own error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/ByteStream.h"
#include "base/Exception.h"
#include "formats/MessageSource.h"
#include "formats/SetupMessages.h"

using namespace orvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    TSetupMessageTable t = ParseMessagesBlock(data, size);
    // An accepted block is rebuilt to the same messages.
    std::string again = BuildMessagesBlock(t);
    if (ParseMessagesBlock(again.data(), again.size()) != t) std::abort();
  } catch (const Exception&) {
  }
  try {
    TMemoryStream s(bytes);
    LoadSetupMessages(s, 0);
    DecodeMessagesToUnicode();
  } catch (const Exception&) {
  }
  try {
    TMemoryStream s(bytes);
    if (auto offset = ReadMessagesTail(s)) LoadSetupMessages(s, *offset);
  } catch (const Exception&) {
  }
  try {
    TMessageSource src = ParseMessageSource(bytes, "fuzz.txt");
    std::string block = BuildMessagesBlock(src);
    AssignSetupMessages(block);
  } catch (const Exception&) {
  }
  // Formatting any template with a few arguments never fails.
  FmtMessage(bytes, {"a", "bb"});
  ExpandMessagePlaceholders(bytes, {"n", "nv", "k", "m"});
  return 0;
}
