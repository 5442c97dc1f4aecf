// Address forms of the vendor's pages and the links the shell may open.
#include <gtest/gtest.h>

#include "vendor/VendorServer.h"
#include "vendor/VendorUrlForms.h"
#include "vendor/VxUrls.h"

using namespace orvo;

TEST(VendorUrlForms, PercentEncodesPathParts) {
  struct Case {
    // Letters, digits and - . _ ~ stay as they are; the other characters here become the
    // upper-case hex of their UTF-8 bytes, so U+00FC gives two groups and U+65E5 three. Dots pass
    // through: it is the encoded slash that keeps "../x" within one path step.
    std::u16string in, out;
  } cases[] = {
      {u"3.2.1.45", u"3.2.1.45"},
      {u"en", u"en"},
      {u"A-Z_a~z09", u"A-Z_a~z09"},
      {u"", u""},
      {u"1 2", u"1%202"},
      {u"../x", u"..%2Fx"},
      {u"de?a=1&b#c", u"de%3Fa%3D1%26b%23c"},
      {u"a\\b:c@d%", u"a%5Cb%3Ac%40d%25"},
      {u"\u00fc", u"%C3%BC"},
      {u"\u65e5", u"%E6%97%A5"},
      {u"\r\n", u"%0D%0A"},
  };
  for (const Case& c : cases) EXPECT_EQ(PercentEncodePathPart(c.in), c.out);
}

TEST(VendorUrlForms, BaseAddress) {
  EXPECT_EQ(VendorBaseUrl(u"http://ui.example", u"3.2", u"de"), u"http://ui.example/ui/0/3.2/de/");
  // Both trailing slashes go before the path is joined on, so no empty step appears ahead of "ui".
  EXPECT_EQ(VendorBaseUrl(u"http://ui.example//", u"3.2", u"de"), u"http://ui.example/ui/0/3.2/de/");
  // Empty parts leave empty path steps.
  EXPECT_EQ(VendorBaseUrl(u"http://ui.example", u"", u""), u"http://ui.example/ui/0///");
  // Neither part can reach another host or path.
  EXPECT_EQ(VendorBaseUrl(u"https://ui.example", u"@evil.example/", u"/../.."),
            u"https://ui.example/ui/0/%40evil.example%2F/%2F..%2F../");
}

TEST(VendorUrlForms, OpenableWebAddresses) {
  struct Case {
    // The scheme must be http or https, in any case, with a host after it. Blanks, quotes and line
    // breaks are refused because on a command line they could end the address and start another
    // argument.
    const char16_t* url;
    bool ok;
  } cases[] = {
      {u"http://www.example.com/terms", true},
      {u"HTTPS://www.example.com/p?hl=de#x", true},
      {u"https://127.0.0.1:8080/", true},
      {u"http://", false},
      {u"http:///path", false},
      {u"https://?q", false},
      {u"file:///c:/windows/system32/calc.exe", false},
      {u"c:\\windows\\notepad.exe", false},
      {u"mailto:a@example.com", false},
      {u"javascript:alert(1)", false},
      {u"ftp://example.com/", false},
      {u"httpx://example.com/", false},
      {u" http://example.com/", false},
      {u"http://example.com/\" --new-window \"c:\\x", false},
      {u"http://example.com/a b", false},
      {u"http://example.com/\r\nx", false},
      {u"", false},
  };
  // The message narrows each UTF-16 unit to a char, which is enough for these ASCII addresses.
  for (const Case& c : cases)
    EXPECT_EQ(IsOpenableWebAddress(c.url), c.ok) << std::string(c.url, c.url + std::char_traits<char16_t>::length(c.url));
}

// The three links below the build's server, from the wizard's version and language.
TEST(VendorUrls, LinksFromVersionAndLanguage) {
  ASSERT_EQ(VendorUiServer(), L"http://127.0.0.1:9");  // the tests' own, not the build's
  // vxUrls keeps both values between calls, so they must be set before a link is asked for.
  vxUrls::SetVersionAndLanguage(L"3.2.1", L"de");
  const std::wstring base = VendorUiServer() + L"/ui/0/3.2.1/de/";
  EXPECT_EQ(vxUrls::PrivacyUrl(), base + L"privacy");
  EXPECT_EQ(vxUrls::ChangeLogUrl(), base + L"changelog");
  EXPECT_EQ(vxUrls::NewestVersionUrl(), base + L"getnewestversion");
  // Clearing keeps these values from later tests in the same program; links then get empty steps.
  vxUrls::ClearVersionAndLanguage();
  EXPECT_EQ(vxUrls::PrivacyUrl(), VendorUiServer() + L"/ui/0///privacy");
  const std::wstring privacy = vxUrls::PrivacyUrl();
  // wchar_t has 16 bits on Windows, so the units copy one to one.
  EXPECT_TRUE(IsOpenableWebAddress(std::u16string(privacy.begin(), privacy.end())));
}
