/*
 * Checks that message texts have their arguments filled in, whether built in or supplied by a
 * provider.
 */
#include "install/SetupMessages.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

TEST(FmtSetupMessage, FormatsBuiltInAndInstalledTexts) {
  EXPECT_EQ(FmtSetupMessage(msgErrorFunctionFailed, {"MoveFileEx", "5", "Access denied"}),
            "MoveFileEx failed; code 5.\nAccess denied");
  // %3 has no argument and becomes empty, which leaves two spaces; %% gives one percent sign.
  SetSetupMessageProvider([](int id) { return id == 54 ? std::string("Fehler %1 (%2) %3 100%%") : std::string(); });
  EXPECT_EQ(FmtSetupMessage(msgErrorInternal, {"x", "y"}), "Fehler x (y)  100%");
  SetSetupMessageProvider(nullptr);
  EXPECT_EQ(FmtSetupMessage(msgErrorInternal, {"x"}), "Internal error: x");
}

}  // namespace
}  // namespace orvo
