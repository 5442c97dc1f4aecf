// The system helpers raise the active language's messages: these tests run with
// the project's English messages loaded, as a setup session would have them.
#include <gtest/gtest.h>

#include "formats/MessageSource.h"
#include "formats/SetupMessages.h"

namespace orvo::test {
namespace {

class TEnglishMessages : public ::testing::Environment {
public:
  void SetUp() override {
    // The source tree as a Wine path: drive Z: is the host's root.
    std::string path = "Z:" ORVO_SOURCE_DIR "/messages/English.txt";
    for (char& c : path)
      if (c == '/') c = '\\';
    AssignSetupMessages(BuildMessagesBlock(LoadMessageSource(path)));
    DecodeMessagesToUnicode();
  }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new TEnglishMessages);

}  // namespace
}  // namespace orvo::test
