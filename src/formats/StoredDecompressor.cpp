#include "formats/StoredDecompressor.h"

#include "base/Exception.h"

namespace orvo {

void TStoredDecompressor::DecompressTo(void* buffer, uint32_t count) {
  auto* p = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    uint32_t n = ReadData(p, count);
    if (n == 0) throw ECompressDataError("Unexpected end of stream");
    if (n > count) n = count;  // a callback never places more than asked
    p += n;
    count -= n;
  }
}

}  // namespace orvo
