// The digests that tie a package's password to its data: the password check
// (PasswordHash with PasswordSalt) and each encrypted chunk's ARC4 key. The
// builder and the engine must agree on both byte for byte.
#pragma once
#include <cstdint>
#include <string>

#include "base/ArcFour.h"
#include "base/Md5.h"

namespace orvo {

// The fixed 17-byte ASCII tag that leads the password check digest.
constexpr char kPasswordHashTag[] = "OrvoSetupPassword";
static_assert(sizeof(kPasswordHashTag) - 1 == 17);

// MD5 of the tag, the 8 salt bytes and the password's bytes: compared with PasswordHash.
TMD5Digest PasswordCheckHash(const uint8_t salt[8], const std::string& password);
// MD5 of a chunk's 8 salt bytes followed by the password's bytes: the chunk's ARC4 key.
TMD5Digest ChunkEncryptionKey(const uint8_t salt[8], const std::string& password);
// Keys an encrypted chunk's cipher through the installed ARC4 functions and
// discards the first kArcFourDiscardCount bytes of its key stream.
void InitChunkCipher(TArcFourContext* context, const uint8_t salt[8], const std::string& password);

}  // namespace orvo
