#include "base/PathShorten.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvo {
namespace {

// One pixel per character makes the widths easy to read.
int Chars(const std::u16string& s) { return static_cast<int>(s.size()); }

TEST(PathShorten, DropsFoldersThenTheDriveThenStops) {
  struct Case { const char16_t* path; int width; const char16_t* want; };
  const Case cases[] = {
      {u"C:\\aaaa\\bbbb\\f.txt", 100, u"C:\\aaaa\\bbbb\\f.txt"},  // fits: unchanged
      {u"C:\\aaaa\\bbbb\\f.txt", 17, u"C:\\...\\bbbb\\f.txt"},
      {u"C:\\aaaa\\bbbb\\f.txt", 12, u"C:\\...\\f.txt"},
      {u"C:\\aaaa\\bbbb\\f.txt", 9, u"...\\f.txt"},
      {u"C:\\aaaa\\bbbb\\f.txt", 3, u"f.txt"},  // only the name is left, even when too wide
      {u"\\\\srv\\share\\dirname\\x.dat", 21, u"\\\\srv\\share\\...\\x.dat"},
      {u"\\\\srv\\share\\dirname\\x.dat", 16, u"...\\x.dat"},  // the UNC share goes as a whole
      {u"f.txt", 1, u"f.txt"},
      {u"C:f.txt", 3, u"f.txt"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ShortenPathForWidth(c.path, c.width, Chars), c.want) << c.width;
}

TEST(PathShorten, StepsThroughEveryFormOnTheWay) {
  std::vector<std::u16string> seen;
  auto spy = [&](const std::u16string& s) { seen.push_back(s); return 1000; };
  EXPECT_EQ(ShortenPathForWidth(u"C:\\a\\b\\f.txt", 10, spy), u"f.txt");
  std::vector<std::u16string> want = {u"C:\\a\\b\\f.txt", u"C:\\...\\b\\f.txt", u"C:\\...\\f.txt", u"...\\f.txt"};
  EXPECT_EQ(seen, want);  // the last form is not measured: nothing is left to drop
}

}  // namespace
}  // namespace orvo
