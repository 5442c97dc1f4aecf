/*
 * Checks CRC-32 against known values, in one piece and cut in two at every position.
 */
#include "base/Crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace orvo {
namespace {

TEST(Crc32, MatchesTheStandardCheckValuesAndContinues) {
  EXPECT_EQ(Crc32Of("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(Crc32Of("", 0), 0u);
  std::string s = "The quick brown fox jumps over the lazy dog";
  EXPECT_EQ(Crc32Of(s.data(), s.size()), 0x414FA339u);
  // Crc32Update takes and returns the raw register, so the caller supplies the all-ones start and
  // the final inversion.
  for (size_t cut = 0; cut <= s.size(); ++cut)
    EXPECT_EQ(~Crc32Update(Crc32Update(0xFFFFFFFFu, s.data(), cut), s.data() + cut, s.size() - cut),
              0x414FA339u) << cut;
}

}  // namespace
}  // namespace orvo
