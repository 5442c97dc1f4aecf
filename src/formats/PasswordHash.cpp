/*
 * Derives the password check digest and the chunk key from the same inputs; only the leading tag
 * keeps the two digests apart.
 */
#include "formats/PasswordHash.h"

namespace orvo {

TMD5Digest PasswordCheckHash(const uint8_t salt[8], const std::string& password) {
  TMD5Context c;
  c.Update(kPasswordHashTag, 17);
  c.Update(salt, 8);
  c.Update(password.data(), password.size());
  return c.Final();
}

TMD5Digest ChunkEncryptionKey(const uint8_t salt[8], const std::string& password) {
  TMD5Context c;
  c.Update(salt, 8);
  c.Update(password.data(), password.size());
  return c.Final();
}

void InitChunkCipher(TArcFourContext* context, const uint8_t salt[8], const std::string& password) {
  TMD5Digest key = ChunkEncryptionKey(salt, password);
  ArcFourFunctions().Init(context, key.Bytes, sizeof key.Bytes);
  // Encryption and decryption must discard equally many bytes, or their key streams no longer line
  // up.
  ArcFourDiscard(context, kArcFourDiscardCount);
}

}  // namespace orvo
