// "_ovcrypt.dll" loaded for real: undecorated exports, the binding, and the
// extractor's key set-up running through the library's code.
#include "win/CryptLibrary.h"

#include <gtest/gtest.h>

#include <string>

#include "base/ArcFour.h"
#include "formats/PasswordHash.h"

namespace orvo {
namespace {

// Turns a host path into one on drive Z:, which Wine by default maps to the host's root:
// "/a/b.dll" becomes "Z:\a\b.dll".
std::string WinePath(std::string unixPath) {
  for (char& c : unixPath) if (c == '/') c = '\\';
  return "Z:" + unixPath;
}

struct TModule {
  HMODULE h = LoadLibraryA(WinePath(ORVO_OVCRYPT_DLL).c_str());
  // The cipher functions are reset before the library is unloaded; otherwise the binding would
  // still point into unmapped code for later tests.
  ~TModule() {
    SetArcFourFunctions(nullptr);
    if (h) FreeLibrary(h);
  }
};

TEST(CryptLibrary, ExportsUndecoratedNamesAndBinds) {
  TModule m;
  ASSERT_NE(m.h, nullptr) << GetLastError();
  for (const char* name : {"OVCryptGetVersion", "ArcFourInit", "ArcFourCrypt"})
    EXPECT_NE(GetProcAddress(m.h, name), nullptr) << name;
  // "@12" is the stdcall decoration for three 4-byte arguments; finding that name would mean the
  // export was decorated.
  EXPECT_EQ(GetProcAddress(m.h, "ArcFourInit@12"), nullptr);

  ASSERT_TRUE(OVCryptInitFunctions(m.h));
  EXPECT_EQ(reinterpret_cast<void*>(ArcFourFunctions().Init), reinterpret_cast<void*>(GetProcAddress(m.h, "ArcFourInit")));
  // The library's cipher: the published vector, in place, and the chunk key set-up.
  TArcFourContext c;
  char text[] = "Plaintext";
  ArcFourFunctions().Init(&c, "Key", 3);
  // Source and destination are the same buffer, and 9 leaves out the terminating zero.
  ArcFourFunctions().Crypt(&c, text, text, 9);
  const unsigned char expected[] = {0xbb, 0xf3, 0x16, 0xe8, 0xd9, 0x40, 0xaf, 0x0a, 0xd3};
  EXPECT_EQ(memcmp(text, expected, 9), 0);
  const uint8_t salt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  TArcFourContext viaDll, builtIn;
  InitChunkCipher(&viaDll, salt, "pw");
  // viaDll was set up while the library was bound. Passing null brings back the built-in
  // functions, so the same salt and password now run through the other implementation and must
  // give an identical context.
  SetArcFourFunctions(nullptr);
  InitChunkCipher(&builtIn, salt, "pw");
  EXPECT_EQ(memcmp(&viaDll, &builtIn, sizeof viaDll), 0);
}

TEST(CryptLibrary, RefusesAModuleWithoutTheEntryPoints) {
  TModule m;
  ASSERT_NE(m.h, nullptr);
  // A successful binding comes first, so that the last check proves the failed one put the
  // built-in function back instead of keeping the library's.
  ASSERT_TRUE(OVCryptInitFunctions(m.h));
  EXPECT_FALSE(OVCryptInitFunctions(GetModuleHandleA("kernel32.dll")));
  EXPECT_EQ(reinterpret_cast<void*>(ArcFourFunctions().Init), reinterpret_cast<void*>(&ArcFourInit));
}

}  // namespace
}  // namespace orvo
