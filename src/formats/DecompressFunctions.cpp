/*
 * Each table is a function-local static, created with null entries on first use and shared by
 * later callers.
 */
#include "formats/DecompressFunctions.h"

namespace orvo {

TZlibDecompressFunctions& ZlibDecompressFunctions() {
  static TZlibDecompressFunctions table;
  return table;
}

TBZDecompressFunctions& BZDecompressFunctions() {
  static TBZDecompressFunctions table;
  return table;
}

}  // namespace orvo
