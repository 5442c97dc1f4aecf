/*
 * Checks the ARC4 routines against known ciphertexts, in-place use and replaceable function
 * pointers. Crypt takes a fresh context through Init, Discard and Crypt in that order, and Hex
 * makes the result comparable as text. The context holds the key stream position, so consecutive
 * calls on one context continue where the last one stopped.
 */
#include "base/ArcFour.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvo {
namespace {

std::string Hex(const std::vector<uint8_t>& v) {
  static const char k[] = "0123456789abcdef";
  std::string s;
  // The high nibble goes first, so bytes 0xBB 0xF3 become "bbf3".
  for (uint8_t b : v) { s += k[b >> 4]; s += k[b & 15]; }
  return s;
}

std::vector<uint8_t> Crypt(const std::string& key, const std::string& text, uint32_t discard = 0) {
  TArcFourContext c;
  ArcFourInit(&c, key.data(), uint32_t(key.size()));
  // Skipping must sit between keying and encrypting: it moves the key stream on without touching
  // the text.
  ArcFourDiscard(&c, discard);
  std::vector<uint8_t> out(text.size());
  ArcFourCrypt(&c, text.data(), out.data(), uint32_t(text.size()));
  return out;
}

TEST(ArcFour, MatchesPublishedVectors) {
  EXPECT_EQ(Hex(Crypt("Key", "Plaintext")), "bbf316e8d940af0ad3");
  EXPECT_EQ(Hex(Crypt("Wiki", "pedia")), "1021bf0420");
  EXPECT_EQ(Hex(Crypt("Secret", "Attack at dawn")), "4543cb48deea40ac797757fb1333");
  // A 16-byte key like the chunk keys, with and without the 1000 discarded
  // bytes (reference values from an independent ARC4 implementation).
  std::string key16;
  // The first key byte is 0, so the key length has to come from size(), not from a terminator.
  // Encrypting zero bytes then exposes the bare key stream, because XOR with 0 changes nothing.
  for (int i = 0; i < 16; ++i) key16 += char(i);
  EXPECT_EQ(Hex(Crypt(key16, std::string(8, '\0'))), "e99c40f947e219cc");
  EXPECT_EQ(Hex(Crypt(key16, std::string(16, '\0'), kArcFourDiscardCount)), "e246883e0684c2677ea358bd2c3d0772");
}

TEST(ArcFour, WorksInPlaceAndReversesItself) {
  std::string text = "The quick brown fox jumps over the lazy dog";
  std::vector<uint8_t> buf(text.begin(), text.end());
  TArcFourContext c;
  ArcFourInit(&c, "k", 1);
  ArcFourCrypt(&c, buf.data(), buf.data(), uint32_t(buf.size()));
  EXPECT_EQ(buf, Crypt("k", text));
  // Keying again rewinds the key stream to its start; without it the buffer would be XORed with
  // later bytes and not decrypt.
  ArcFourInit(&c, "k", 1);
  // Decrypting in two pieces continues the key stream.
  ArcFourCrypt(&c, buf.data(), buf.data(), 10);
  ArcFourCrypt(&c, buf.data() + 10, buf.data() + 10, uint32_t(buf.size() - 10));
  EXPECT_EQ(std::string(buf.begin(), buf.end()), text);
}

namespace {
int g_initCalls = 0;
void ORVO_STDCALL CountingInit(TArcFourContext* c, const void* k, uint32_t n) { ++g_initCalls; ArcFourInit(c, k, n); }
}  // namespace

TEST(ArcFour, CallersGoThroughTheInstalledFunctions) {
  TArcFourFunctions f = {&CountingInit, &ArcFourCrypt};
  SetArcFourFunctions(&f);
  TArcFourContext c;
  ArcFourFunctions().Init(&c, "Key", 3);
  EXPECT_EQ(g_initCalls, 1);
  // Null brings back the default functions, so the counter stays at 1 below. The table is shared
  // by the whole process, and later users would otherwise still reach CountingInit.
  SetArcFourFunctions(nullptr);
  ArcFourFunctions().Init(&c, "Key", 3);
  EXPECT_EQ(g_initCalls, 1);
}

}  // namespace
}  // namespace orvo
