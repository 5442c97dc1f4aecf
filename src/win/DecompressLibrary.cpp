/*
 * Fills the zlib and bzip2 function tables from a loaded module, each group whole or empty. A
 * group is gathered in a local table and assigned once at the end, so a failed lookup also drops
 * pointers bound earlier.
 */
#include "win/DecompressLibrary.h"

#include <new>

#include "formats/DecompressFunctions.h"
#include "formats/ReservedMemory.h"

namespace orvo {
namespace {

template <class Fn>
bool Bind(HMODULE module, const char* name, Fn& fn) {
  // The pointer type comes from the table's field, so the compiler cannot check that it matches
  // the export.
  fn = reinterpret_cast<Fn>(GetProcAddress(module, name));
  return fn != nullptr;
}

// The bzip2 decompressor's 6 MB: reserved at once, committed as it is handed out.
class TVirtualReservedMemory : public TReservedMemory {
public:
  explicit TVirtualReservedMemory(size_t size) : size_(size) {
    base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS));
    if (!base_) throw std::bad_alloc();
  }
  // MEM_RELEASE requires size 0 and gives back the whole reservation, committed pages included.
  ~TVirtualReservedMemory() override { VirtualFree(base_, 0, MEM_RELEASE); }
  uint8_t* Base() override { return base_; }
  bool Commit(size_t offset, size_t count) override {
    if (count == 0) return true;
    // Subtracting avoids a sum that could wrap: with size 100, offset 90 and count 20, 20 exceeds
    // the remaining 10 and is refused.
    if (offset > size_ || count > size_ - offset) return false;
    return VirtualAlloc(base_ + offset, count, MEM_COMMIT, PAGE_READWRITE) != nullptr;
  }

private:
  uint8_t* base_;
  size_t size_;
};

std::unique_ptr<TReservedMemory> ReserveVirtualMemory(size_t size) {
  return std::make_unique<TVirtualReservedMemory>(size);
}

}  // namespace

bool ZlibInitDecompressFunctions(HMODULE module) {
  TZlibDecompressFunctions f;
  bool ok = module && Bind(module, "inflateInit_", f.InflateInit) && Bind(module, "inflate", f.Inflate) &&
            Bind(module, "inflateEnd", f.InflateEnd) && Bind(module, "inflateReset", f.InflateReset);
  ZlibDecompressFunctions() = ok ? f : TZlibDecompressFunctions{};
  return ok;
}

bool BZInitDecompressFunctions(HMODULE module) {
  TBZDecompressFunctions f;
  bool ok = module && Bind(module, "BZ2_bzDecompressInit", f.DecompressInit) &&
            Bind(module, "BZ2_bzDecompress", f.Decompress) && Bind(module, "BZ2_bzDecompressEnd", f.DecompressEnd);
  BZDecompressFunctions() = ok ? f : TBZDecompressFunctions{};
  if (ok) SetReservedMemoryProvider(&ReserveVirtualMemory);
  return ok;
}

}  // namespace orvo
