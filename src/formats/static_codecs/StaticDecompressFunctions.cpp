// The decompressor tables over the linked zlib and bzip2. The tables use the
// Windows calling convention of "_ovdecmp.dll", so each entry is a thin wrapper;
// the stream records are ours, checked here against the libraries' headers.
#include <bzlib.h>
#include <zlib.h>

#include <cstddef>

#include "formats/DecompressFunctions.h"
#include "formats/static_codecs/StaticCodecs.h"

namespace orvo {
namespace {

// Stops the build, naming the field, when a listed field sits at a different offset in our record
// than in the library's. The wrappers pass our records by pointer cast, so a shifted field would
// make the library read and write the wrong memory.
#define ORVO_SAME_FIELD(ours, theirs, field) \
  static_assert(offsetof(ours, field) == offsetof(theirs, field), #theirs "." #field)
// The size matters beyond the layout: inflateInit_ compares the size it is passed with its own
// sizeof(z_stream) and refuses the stream when they differ.
static_assert(sizeof(TZStreamRec) == sizeof(z_stream));
ORVO_SAME_FIELD(TZStreamRec, z_stream, next_in);
ORVO_SAME_FIELD(TZStreamRec, z_stream, avail_in);
ORVO_SAME_FIELD(TZStreamRec, z_stream, next_out);
ORVO_SAME_FIELD(TZStreamRec, z_stream, avail_out);
ORVO_SAME_FIELD(TZStreamRec, z_stream, msg);
ORVO_SAME_FIELD(TZStreamRec, z_stream, zalloc);
ORVO_SAME_FIELD(TZStreamRec, z_stream, zfree);
ORVO_SAME_FIELD(TZStreamRec, z_stream, opaque);
ORVO_SAME_FIELD(TZStreamRec, z_stream, reserved);
static_assert(sizeof(TBZStreamRec) == sizeof(bz_stream));
ORVO_SAME_FIELD(TBZStreamRec, bz_stream, next_in);
ORVO_SAME_FIELD(TBZStreamRec, bz_stream, avail_in);
ORVO_SAME_FIELD(TBZStreamRec, bz_stream, next_out);
ORVO_SAME_FIELD(TBZStreamRec, bz_stream, avail_out);
ORVO_SAME_FIELD(TBZStreamRec, bz_stream, state);
ORVO_SAME_FIELD(TBZStreamRec, bz_stream, bzalloc);
ORVO_SAME_FIELD(TBZStreamRec, bz_stream, bzfree);
ORVO_SAME_FIELD(TBZStreamRec, bz_stream, opaque);
#undef ORVO_SAME_FIELD

// No copy is made: the library updates the caller's record in place, which works only while the
// assertions above hold.
z_stream* Z(TZStreamRec* s) { return reinterpret_cast<z_stream*>(s); }
bz_stream* BZ(TBZStreamRec* s) { return reinterpret_cast<bz_stream*>(s); }

// Calls inflateInit_ and not the inflateInit macro, because the version and size come from the
// caller through the table.
int ORVO_STDCALL StaticInflateInit(TZStreamRec* s, const char* version, int size) { return inflateInit_(Z(s), version, size); }
int ORVO_STDCALL StaticInflate(TZStreamRec* s, int flush) { return inflate(Z(s), flush); }
int ORVO_STDCALL StaticInflateEnd(TZStreamRec* s) { return inflateEnd(Z(s)); }
int ORVO_STDCALL StaticInflateReset(TZStreamRec* s) { return inflateReset(Z(s)); }
int ORVO_STDCALL StaticBZDecompressInit(TBZStreamRec* s, int verbosity, int small) {
  return BZ2_bzDecompressInit(BZ(s), verbosity, small);
}
int ORVO_STDCALL StaticBZDecompress(TBZStreamRec* s) { return BZ2_bzDecompress(BZ(s)); }
int ORVO_STDCALL StaticBZDecompressEnd(TBZStreamRec* s) { return BZ2_bzDecompressEnd(BZ(s)); }

}  // namespace

// Writes into the tables that the two accessors return by reference. Calling it again only stores
// the same pointers.
void BindStaticDecompressFunctions() {
  TZlibDecompressFunctions& z = ZlibDecompressFunctions();
  z.InflateInit = &StaticInflateInit;
  z.Inflate = &StaticInflate;
  z.InflateEnd = &StaticInflateEnd;
  z.InflateReset = &StaticInflateReset;
  // libbz2 has no counterpart of inflateReset, so this table gets no reset entry; a bzip2 stream
  // is restarted by ending and initialising it.
  TBZDecompressFunctions& bz = BZDecompressFunctions();
  bz.DecompressInit = &StaticBZDecompressInit;
  bz.Decompress = &StaticBZDecompress;
  bz.DecompressEnd = &StaticBZDecompressEnd;
}

}  // namespace orvo
