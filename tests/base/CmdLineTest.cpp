/*
 * Checks how a command line is split into parameters at blanks and tabs outside quotes, with the
 * program name left out of the count and index 0 answering with the module path.
 */
#include "base/CmdLine.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

struct CmdCase { const char* line; std::vector<std::string> params; };

TEST(CmdLine, SplitsParametersByTheEnginesRules) {
  // In a"b c"d e the quotes vanish but protect the blank, giving "ab cd" and "e". An empty pair of
  // quotes yields no parameter, so the next one takes its index.
  const CmdCase cases[] = {
      {"setup.exe", {}},
      {"\"C:\\Program Files\\setup.exe\" /a /b", {"/a", "/b"}},
      {"setup.exe   /DIR=\"C:\\My App\" /x", {"/DIR=C:\\My App", "/x"}},
      {"setup.exe \"\" /after-empty-quotes", {"/after-empty-quotes"}},
      {"setup.exe a\"b c\"d e", {"ab cd", "e"}},
      {"setup.exe\t/tab", {"/tab"}},
      {"\"quoted name\"/x /y", {"/y"}},  // the name runs to the first blank outside quotes
  };
  for (const auto& c : cases) {
    TCommandLine cl(c.line, "C:\\setup.exe");
    ASSERT_EQ(cl.NewParamCount(), static_cast<int>(c.params.size())) << c.line;
    for (size_t i = 0; i < c.params.size(); ++i) EXPECT_EQ(cl.NewParamStr(static_cast<int>(i) + 1), c.params[i]) << c.line;
  }
}

TEST(CmdLine, IndexZeroIsTheModuleAndOutOfRangeIsEmpty) {
  TCommandLine cl("x.exe /a", "C:\\x.exe");
  EXPECT_EQ(cl.NewParamStr(0), "C:\\x.exe");
  EXPECT_EQ(cl.NewParamStr(2), "");
  EXPECT_EQ(GetCmdTail("x.exe   /a b"), "/a b");
}

}  // namespace
}  // namespace orvo
