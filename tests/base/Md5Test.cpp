#include "base/Md5.h"

#include <gtest/gtest.h>

#include <string>

namespace orvo {
namespace {

// The test suite of RFC 1321, appendix A.5.
TEST(Md5, MatchesTheStandardTestSuite) {
  struct Case { const char* input; const char* digest; } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) {
    std::string s = c.input;
    EXPECT_EQ(MD5DigestToString(MD5Buf(s.data(), s.size())), c.digest) << '"' << s << '"';
  }
}

// Padding crosses a block at lengths 55/56/63/64; the digest must not depend on
// how the input is cut into Update calls.
TEST(Md5, GivesTheSameDigestHoweverTheInputIsCut) {
  std::string data;
  for (int i = 0; i < 300; ++i) data += char(i * 7 + 3);
  for (size_t len : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u, 300u}) {
    TMD5Digest whole = MD5Buf(data.data(), len);
    for (size_t cut = 0; cut <= len; cut += 13) {
      TMD5Context c;
      c.Update(data.data(), cut);
      c.Update(data.data() + cut, 0);
      c.Update(data.data() + cut, len - cut);
      EXPECT_EQ(c.Final(), whole) << len << " cut at " << cut;
    }
  }
  EXPECT_NE(MD5Buf(data.data(), 55), MD5Buf(data.data(), 56));
}

}  // namespace
}  // namespace orvo
