/*
 * Maps a method number to the function that constructs its decompressor. The array's order is the
 * mapping, so entries must stay at their method's index; 4 and above give null.
 */
#include "formats/Decompressor.h"

#include "formats/BZDecompressor.h"
#include "formats/LZMADecompressor.h"
#include "formats/StoredDecompressor.h"
#include "formats/ZDecompressor.h"

namespace orvo {

TDecompressorClass DecompressorClassOf(uint8_t method) {
  static const TDecompressorClass classes[] = {
      &NewDecompressor<TStoredDecompressor>,
      &NewDecompressor<TZDecompressor>,
      &NewDecompressor<TBZDecompressor>,
      &NewDecompressor<TLZMADecompressor>,
  };
  return method < sizeof(classes) / sizeof(classes[0]) ? classes[method] : nullptr;
}

}  // namespace orvo
