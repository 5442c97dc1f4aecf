// "_ovdecmp.dll" loaded and bound as the engine binds it, decoding blocks made
// by the linked compressors.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "CodecTestSupport.h"
#include "base/ByteStream.h"
#include "base/Exception.h"
#include "formats/BZDecompressor.h"
#include "formats/CompressedBlockReader.h"
#include "formats/CompressedBlockWriter.h"
#include "formats/ZDecompressor.h"
#include "formats/static_codecs/StaticCodecs.h"
#include "win/DecompressLibrary.h"

namespace orvo::test {
namespace {

// Turns "/out/x.dll" into "Z:\out\x.dll". The drive is added first, because the test for a leading
// slash would no longer match once the slashes are replaced.
std::string DllPath() {
  std::string p = ORVO_OVDECMP_PATH;  // a host path; Wine shows the host's / as Z:
  if (!p.empty() && p[0] == '/') p = "Z:" + p;
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

class OvDecmp : public testing::Test {
protected:
  void SetUp() override {
    module_ = LoadLibraryA(DllPath().c_str());
    ASSERT_NE(module_, nullptr) << DllPath() << " error " << GetLastError();
  }
  // The function tables may still point into the module, so the static functions are bound again
  // before it is unloaded. googletest runs TearDown even when the assertion in SetUp failed, hence
  // the null check.
  void TearDown() override {
    BindStaticDecompressFunctions();
    if (module_) FreeLibrary(module_);
  }
  HMODULE module_ = nullptr;
};

TEST_F(OvDecmp, ExportsTheSevenEntryPointsUndecorated) {
  for (const char* name : {"inflateInit_", "inflate", "inflateEnd", "inflateReset", "BZ2_bzDecompressInit",
                           "BZ2_bzDecompress", "BZ2_bzDecompressEnd"})
    EXPECT_NE(GetProcAddress(module_, name), nullptr) << name;
  // @8 is the stdcall decoration for two 4-byte arguments. GetProcAddress matches names exactly,
  // so a decorated export would not be found under the plain name.
  EXPECT_EQ(GetProcAddress(module_, "inflate@8"), nullptr);
  EXPECT_EQ(GetProcAddress(module_, "_inflate@8"), nullptr);
}

TEST_F(OvDecmp, BindsAndDecodesNativelyMadeBlocks) {
  ASSERT_TRUE(ZlibInitDecompressFunctions(module_));
  ASSERT_TRUE(BZInitDecompressFunctions(module_));
  // The linked codecs would decode the same blocks, so the pointers are compared to make sure that
  // the DLL does the work.
  EXPECT_EQ(reinterpret_cast<FARPROC>(ZlibDecompressFunctions().Inflate), GetProcAddress(module_, "inflate"));
  EXPECT_EQ(reinterpret_cast<FARPROC>(BZDecompressFunctions().Decompress), GetProcAddress(module_, "BZ2_bzDecompress"));

  Bytes data = TextBytes(200000, 11);
  data.insert(data.end(), 50000, 0x42);
  struct Case {
    uint8_t method;
    TDecompressorClass cls;
    const char* corrupted;
  } cases[] = {{kCompressionZlib, &NewDecompressor<TZDecompressor>, "zlib: Compressed data is corrupted"},
               {kCompressionBzip2, &NewDecompressor<TBZDecompressor>, "bzlib: Compressed data is corrupted"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.method));
    TMemoryStream file;
    {
      TCompressedBlockWriter w(file, CompressorFactory(c.method, 9));
      w.Write(data.data(), uint32_t(data.size()));
      w.Finish();
    }
    for (int round = 0; round < 2; ++round) {  // the second time reuses committed memory
      file.Seek(0);
      TCompressedBlockReader reader(file, c.cls);
      Bytes out(data.size());
      reader.Read(out.data(), 1);
      reader.Read(out.data() + 1, uint32_t(out.size() - 1));
      EXPECT_TRUE(out == data);
      uint8_t extra;
      // Reading past the last block is reported with the same text as damaged data.
      EXPECT_RAISES(reader.Read(&extra, 1), ECompressDataError, c.corrupted);
    }
  }
}

TEST_F(OvDecmp, ALibraryWithoutTheEntryPointsIsRefused) {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  // A good binding comes first, so that the failed one has something to clear. Pointers left over
  // from it would still lead into the first module while the caller has been told that binding
  // failed.
  ASSERT_TRUE(ZlibInitDecompressFunctions(module_));
  EXPECT_FALSE(ZlibInitDecompressFunctions(kernel));
  EXPECT_FALSE(ZlibDecompressFunctions().Bound());
  EXPECT_EQ(ZlibDecompressFunctions().InflateInit, nullptr);
  EXPECT_FALSE(BZInitDecompressFunctions(kernel));
  EXPECT_EQ(BZDecompressFunctions().Decompress, nullptr);
  EXPECT_FALSE(ZlibInitDecompressFunctions(nullptr));
  // Unbound, the decompressor refuses to start rather than calling nothing.
  Bytes none;
  EXPECT_THROW(TZDecompressor(MemoryReader(none)), ECompressInternalError);
}

}  // namespace
}  // namespace orvo::test
