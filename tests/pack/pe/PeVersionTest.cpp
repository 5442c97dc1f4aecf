// The PE version resource reader on a hand-built image, and on damaged ones.
#include <gtest/gtest.h>

#include "PeVersion.h"

namespace orvo::pack {
namespace {

void Put16(std::string& s, size_t at, uint32_t v) { s[at] = char(v); s[at + 1] = char(v >> 8); }
void Put32(std::string& s, size_t at, uint32_t v) { Put16(s, at, v & 0xFFFF); Put16(s, at + 2, v >> 16); }

// MZ header, PE header with one section at RVA 0x1000 (file offset 0x200),
// resources: RT_VERSION / id 1 / language 0x409 -> data at RVA 0x1060.
std::string MinimalImage() {
  std::string s(0x400, '\0');
  s[0] = 'M'; s[1] = 'Z';
  Put32(s, 0x3C, 0x40);
  Put32(s, 0x40, 0x00004550);
  Put16(s, 0x46, 1);       // sections
  Put16(s, 0x54, 224);     // optional header size
  Put16(s, 0x58, 0x10B);   // PE32
  Put32(s, 0x58 + 96 + 16, 0x1000);  // resource directory RVA
  Put32(s, 0x58 + 96 + 20, 0x100);
  const size_t sh = 0x58 + 224;
  Put32(s, sh + 8, 0x200);   // virtual size
  Put32(s, sh + 12, 0x1000); // RVA
  Put32(s, sh + 16, 0x200);  // raw size
  Put32(s, sh + 20, 0x200);  // raw offset
  const size_t r = 0x200;
  Put16(s, r + 14, 1);  Put32(s, r + 16, 16);     Put32(s, r + 20, 0x80000018);
  Put16(s, r + 0x18 + 14, 1); Put32(s, r + 0x18 + 16, 1); Put32(s, r + 0x18 + 20, 0x80000030);
  Put16(s, r + 0x30 + 14, 1); Put32(s, r + 0x30 + 16, 0x409); Put32(s, r + 0x30 + 20, 0x48);
  Put32(s, r + 0x48, 0x1060);  // data RVA
  Put32(s, r + 0x48 + 4, 0x80);
  const size_t fixed = r + 0x60 + 40;
  Put32(s, fixed, 0xFEEF04BD);
  Put32(s, fixed + 4, 0x00010000);
  Put32(s, fixed + 8, 0x00050001);   // 5.1
  Put32(s, fixed + 12, 0x0A280001);  // 2600.1
  return s;
}

TEST(PeVersion, ReadsTheFixedFileVersion) {
  auto v = ReadPeFileVersion(MinimalImage());
  ASSERT_TRUE(v);
  EXPECT_EQ(v->MS, 0x00050001u);
  EXPECT_EQ(v->LS, 0x0A280001u);
}

TEST(PeVersion, RefusesWhatIsNotThere) {
  struct Case { const char* name; size_t at; uint32_t value; };
  const Case cases[] = {
      {"no MZ", 0, 0},
      {"PE header outside the file", 0x3C, 0x7FFFFFF0},
      {"no PE signature", 0x40, 0},
      {"no resource directory", 0x58 + 96 + 16, 0},
      {"resources outside the section", 0x58 + 96 + 16, 0x5000},
      {"no RT_VERSION", 0x200 + 16, 3},
      {"data beyond the file", 0x200 + 0x48 + 4, 0x7FFFFFFF},
      {"no signature", 0x200 + 0x60 + 40, 0},
  };
  for (const auto& c : cases) {
    std::string img = MinimalImage();
    Put32(img, c.at, c.value);
    EXPECT_FALSE(ReadPeFileVersion(img)) << c.name;
  }
  // Cut anywhere before the end of the version data.
  for (size_t n = 0; n < 0x2E0; n += 7) EXPECT_FALSE(ReadPeFileVersion(MinimalImage().substr(0, n))) << n;
}

}  // namespace
}  // namespace orvo::pack
