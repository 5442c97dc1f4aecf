// The bzip2 decompressor, through the bound bzip2 entry points
// (DecompressFunctions.h). Its memory is carved from one reserved 6 MB range,
// committed on demand and recycled on ResetStream without being given back.
#pragma once
#include <initializer_list>
#include <memory>

#include "formats/DecompressFunctions.h"
#include "formats/Decompressor.h"
#include "formats/ReservedMemory.h"

namespace orvo {

// The whole of what bzip2 may take for one stream.
constexpr size_t kBZReservedSize = 6291456;

class TBZDecompressor : public TCustomDecompressor {
public:
  explicit TBZDecompressor(TDataReadProc dataReadProc);
  ~TBZDecompressor() override;

  void DecompressTo(void* buffer, uint32_t count) override;
  void ResetStream() override;

private:
  static void* Alloc(void* opaque, int items, int size);
  static void Free(void* opaque, void* address);
  int Check(int code, std::initializer_list<int> acceptable);

  bool initialized_ = false;
  TBZStreamRec strm_{};
  bool reachedEnd_ = false;
  std::unique_ptr<uint8_t[]> buffer_;
  std::unique_ptr<TReservedMemory> memory_;
  size_t nextFree_ = 0;  // offset of the next free byte in memory_
  // Set by Alloc when the 6 MB would be exceeded: the allocator runs inside the
  // library and must not raise, so the failure is reported on its way out.
  bool tooMuchRequested_ = false;
};

}  // namespace orvo
