// MD5 message digests (RFC 1321): file data checks, the encryption key of
// encrypted chunks, the password digest and the script's MD5 helpers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace orvo {

struct TMD5Digest {
  uint8_t Bytes[16] = {};
  bool operator==(const TMD5Digest&) const = default;
};

// An incremental MD5 computation: Update any number of times, then Final once.
class TMD5Context {
public:
  TMD5Context();
  void Update(const void* data, size_t length);
  // Pads, finishes and returns the digest; the context must not be updated afterwards.
  TMD5Digest Final();

private:
  void Transform(const uint8_t block[64]);
  uint32_t state_[4];
  uint64_t length_ = 0;  // bytes hashed so far
  uint8_t buffer_[64];
};

// The digest of one buffer.
TMD5Digest MD5Buf(const void* data, size_t length);
// 32 lower-case hexadecimal digits.
std::string MD5DigestToString(const TMD5Digest& digest);

}  // namespace orvo
