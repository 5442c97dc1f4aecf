// "_ovdecmp.dll": zlib's inflate and bzip2's decompression entry points with
// the Windows calling convention, under their library names (ovdecmp.def).
// The engine binds them by name; it relies on zlib 1.2 and bzip2 semantics.
#include <bzlib.h>
#include <zlib.h>

extern "C" {

int __stdcall OvInflateInit(z_streamp strm, const char* version, int streamSize) {
  return inflateInit_(strm, version, streamSize);
}
int __stdcall OvInflate(z_streamp strm, int flush) { return inflate(strm, flush); }
int __stdcall OvInflateEnd(z_streamp strm) { return inflateEnd(strm); }
int __stdcall OvInflateReset(z_streamp strm) { return inflateReset(strm); }

int __stdcall OvBZDecompressInit(bz_stream* strm, int verbosity, int small) {
  return BZ2_bzDecompressInit(strm, verbosity, small);
}
int __stdcall OvBZDecompress(bz_stream* strm) { return BZ2_bzDecompress(strm); }
int __stdcall OvBZDecompressEnd(bz_stream* strm) { return BZ2_bzDecompressEnd(strm); }

}  // extern "C"
