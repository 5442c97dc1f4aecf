// The entry points through which the zlib and bzip2 decompressors reach their
// libraries. The engine fills the tables from the package's "_ovdecmp.dll"
// (src/win/DecompressLibrary.h); native tools and tests fill them with the
// statically linked libraries (formats/static_codecs/StaticCodecs.h). Either
// way one decompressor code path runs over them.
#pragma once
#include <cstdint>

// The external library exports the standard Windows calling convention.
#if defined(_WIN32) && defined(__i386__)
#define ORVO_STDCALL __attribute__((__stdcall__))
#else
#define ORVO_STDCALL
#endif

namespace orvo {

// zlib's stream record (z_stream), laid out as zlib.h declares it: 56 bytes on
// 32-bit Windows. The static binding checks the layout against zlib.h.
struct TZStreamRec {
  uint8_t* next_in;
  unsigned avail_in;
  unsigned long total_in;
  uint8_t* next_out;
  unsigned avail_out;
  unsigned long total_out;
  const char* msg;
  void* state;
  void* (*zalloc)(void* opaque, unsigned items, unsigned size);
  void (*zfree)(void* opaque, void* address);
  void* opaque;
  int data_type;
  unsigned long adler;
  unsigned long reserved;
};

// bzip2's stream record (bz_stream), laid out as bzlib.h declares it.
struct TBZStreamRec {
  char* next_in;
  unsigned avail_in;
  unsigned total_in_lo32;
  unsigned total_in_hi32;
  char* next_out;
  unsigned avail_out;
  unsigned total_out_lo32;
  unsigned total_out_hi32;
  void* state;
  void* (*bzalloc)(void* opaque, int items, int size);
  void (*bzfree)(void* opaque, void* address);
  void* opaque;
};

// "inflateInit_", "inflate", "inflateEnd", "inflateReset".
struct TZlibDecompressFunctions {
  int(ORVO_STDCALL* InflateInit)(TZStreamRec* strm, const char* version, int streamSize) = nullptr;
  int(ORVO_STDCALL* Inflate)(TZStreamRec* strm, int flush) = nullptr;
  int(ORVO_STDCALL* InflateEnd)(TZStreamRec* strm) = nullptr;
  int(ORVO_STDCALL* InflateReset)(TZStreamRec* strm) = nullptr;
  bool Bound() const { return InflateInit && Inflate && InflateEnd && InflateReset; }
};

// "BZ2_bzDecompressInit", "BZ2_bzDecompress", "BZ2_bzDecompressEnd".
struct TBZDecompressFunctions {
  int(ORVO_STDCALL* DecompressInit)(TBZStreamRec* strm, int verbosity, int small) = nullptr;
  int(ORVO_STDCALL* Decompress)(TBZStreamRec* strm) = nullptr;
  int(ORVO_STDCALL* DecompressEnd)(TBZStreamRec* strm) = nullptr;
  bool Bound() const { return DecompressInit && Decompress && DecompressEnd; }
};

// The process-wide tables the decompressors call through. Bind them before the
// first TZDecompressor / TBZDecompressor is created; tests may swap them.
TZlibDecompressFunctions& ZlibDecompressFunctions();
TBZDecompressFunctions& BZDecompressFunctions();

}  // namespace orvo
